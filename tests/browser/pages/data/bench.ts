// In-page halves of the cross-window benchmark and the note opening benchmark.
import * as Y from 'yjs';
import { IndexeddbPersistence } from 'y-indexeddb';
import { noteDocName, openCache } from '../../../../web/data/localCache';
import { createNote } from '../../../../web/data/noteOps';
import { watchNotes } from '../../../../web/data/queries';
import { NoteDoc } from '../../../../web/data/noteDoc';
import { cachedNotePorts } from '../../../../web/data/noteDocAdapters';
import { noteContent } from '../../../../web/data/noteDocLayout';

const CACHE_NAME = 'tavrel-guest';
const ACK_CHANNEL = 'tavrel-bench-ack';
const PING_CHANNEL = 'tavrel-bench-ping';

/** A time comparable between pages of one machine. */
const clock = () => performance.timeOrigin + performance.now();

export interface CrossWindowResult {
  /** Write started in one page → the other page's live query delivered it (ms). */
  delivery: number[];
  /** The write itself, until its transaction committed (ms). */
  commit: number[];
  /** A bare BroadcastChannel message to the other page and back (ms). */
  channelRoundTrip: number[];
}

function nextMessage<T>(channel: BroadcastChannel, accept: (data: T) => boolean): Promise<T> {
  return new Promise((resolve) => {
    const listener = (event: MessageEvent) => {
      if (!accept(event.data as T)) return;
      channel.removeEventListener('message', listener);
      resolve(event.data as T);
    };
    channel.addEventListener('message', listener);
  });
}

export const crossWindowBench = {
  /** The observing page: acknowledges each new note its live query delivers, and echoes pings. */
  startReader(folderId: string): void {
    const acks = new BroadcastChannel(ACK_CHANNEL);
    const seen = new Set<string>();
    watchNotes(openCache(CACHE_NAME), folderId).subscribe((notes) => {
      const at = clock();
      for (const note of notes) {
        if (seen.has(note.id)) continue;
        seen.add(note.id);
        acks.postMessage({ title: note.title, at });
      }
    });
    const pings = new BroadcastChannel(PING_CHANNEL);
    pings.onmessage = (event) => {
      if (event.data?.ping !== undefined) pings.postMessage({ pong: event.data.ping });
    };
  },

  /**
   * The writing page: one note at a time, each after the previous one was seen
   * and, when `pauseMs` is given, after that long a pause.
   */
  async runWriter(folderId: string, count: number, pauseMs = 0): Promise<CrossWindowResult> {
    const cache = openCache(CACHE_NAME);
    const acks = new BroadcastChannel(ACK_CHANNEL);
    const pings = new BroadcastChannel(PING_CHANNEL);
    const result: CrossWindowResult = { delivery: [], commit: [], channelRoundTrip: [] };
    for (let i = 0; i < count; i++) {
      if (pauseMs > 0) await new Promise((resume) => setTimeout(resume, pauseMs));
      const title = `bench ${pauseMs}-${i}`;
      const seen = nextMessage<{ title: string; at: number }>(acks, (data) => data.title === title);
      const sentAt = clock();
      await createNote(cache, folderId, title);
      result.commit.push(clock() - sentAt);
      result.delivery.push((await seen).at - sentAt);

      const pong = nextMessage<{ pong?: number }>(pings, (data) => data.pong === i);
      const pingAt = performance.now();
      pings.postMessage({ ping: i });
      await pong;
      result.channelRoundTrip.push(performance.now() - pingAt);
    }
    acks.close();
    pings.close();
    return result;
  },
};

/** Stores `count` separate updates for a note, as a long editing session leaves them before compaction. */
async function storeUpdates(storeName: string, count: number): Promise<void> {
  const source = new Y.Doc();
  const updates: Uint8Array[] = [];
  source.on('update', (update: Uint8Array) => updates.push(update));
  const line = new Y.XmlText();
  noteContent(source).insert(0, [line]);
  while (updates.length < count) line.insert(line.length, 'x');
  const target = new IndexeddbPersistence(storeName, new Y.Doc());
  await target.whenSynced;
  const store = target.db!.transaction('updates', 'readwrite');
  for (const update of updates.slice(0, count)) store.objectStore('updates').add(update);
  await new Promise((done, fail) => {
    store.oncomplete = done;
    store.onerror = () => fail(store.error);
  });
  await target.destroy();
}

/** Opening times (ms) of notes that have `count` stored updates, one fresh note per run. */
export async function openTimeBench(count: number, runs: number): Promise<number[]> {
  const cache = openCache(CACHE_NAME);
  const times: number[] = [];
  for (let run = 0; run < runs; run++) {
    const noteId = `open-bench-${run}-${Date.now()}`;
    await storeUpdates(noteDocName(cache, noteId), count);
    const start = performance.now();
    const note = new NoteDoc({ noteId, ports: cachedNotePorts(cache, noteId) });
    await note.ready;
    times.push(performance.now() - start);
    if (noteContent(note.doc).toString().length < count - 1) throw new Error('The note did not load whole');
    await note.destroy();
  }
  return times;
}
