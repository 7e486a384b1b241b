// The note document's device ports over the browser: y-indexeddb for the
// stored updates, a BroadcastChannel between windows, the cache's upload queue.
import type * as Y from 'yjs';
import { IndexeddbPersistence } from 'y-indexeddb';
import { notifyLocalChange } from './changeSignal';
import { cachedPosition } from './live/catchUp';
import { noteDocName, type LocalCache } from './localCache';
import type { LocalChannel, NoteDocPorts, StoredUpdates, UploadQueue } from './noteDocPorts';

/** The document's own database, named `storeName`; y-indexeddb folds it to one row after 500 appends. */
export function indexedDbUpdates(storeName: string, doc: Y.Doc): StoredUpdates {
  const persistence = new IndexeddbPersistence(storeName, doc);
  let closed = () => {};
  // y-indexeddb never reports a load cut short by closing; a closed store counts as loaded.
  const closing = new Promise<void>((resolve) => (closed = resolve));
  return {
    loaded: Promise.race([persistence.whenSynced.then(() => undefined), closing]),
    origin: persistence,
    // y-indexeddb starts each write at once; a later transaction on the store completes after them.
    written: () =>
      new Promise<void>((resolve, reject) => {
        const db = persistence.db;
        // Not open yet: the load stores the whole document first.
        if (!db) return resolve(persistence.whenSynced.then(() => undefined));
        const done = db.transaction('updates', 'readonly');
        done.oncomplete = () => resolve();
        done.onerror = done.onabort = () => reject(done.error ?? new Error('The note store failed'));
      }),
    close: () => {
      closed();
      return persistence.destroy();
    },
  };
}

/** A BroadcastChannel named `name`; without one (no browser) the note has no other windows. */
export function broadcastChannel(name: string, receive: (update: Uint8Array) => void): LocalChannel {
  if (typeof BroadcastChannel === 'undefined') return { post: () => undefined, close: () => undefined };
  const channel = new BroadcastChannel(name);
  channel.onmessage = (event: MessageEvent) => receive(toBytes(event.data));
  return {
    post: (update) => channel.postMessage(update),
    close: () => channel.close(),
  };
}

/** The cache's "pendingY" table; each write wakes the uploader. */
export function pendingUploads(db: LocalCache, noteId: string): UploadQueue {
  return {
    add: async (update) => {
      await db.pendingY.add({ noteId, update });
      notifyLocalChange();
    },
  };
}

/** A note's document on this device: its database and channel named by `noteDocName`, the cache's queue and meta. */
export function cachedNotePorts(db: LocalCache, noteId: string): NoteDocPorts {
  const name = noteDocName(db, noteId);
  return {
    openStore: (doc) => indexedDbUpdates(name, doc),
    openChannel: (receive) => broadcastChannel(name, receive),
    uploads: pendingUploads(db, noteId),
    position: cachedPosition(db, noteId),
  };
}

function toBytes(data: unknown): Uint8Array {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  return new Uint8Array(0);
}
