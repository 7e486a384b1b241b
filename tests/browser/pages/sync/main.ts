// Benchmark page of the sync engine: one signed-in device per browser
// profile, driven from tests/browser/syncSpeed.ts over window.syncBench.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { newId } from '../../../../web/data/ids';
import { LocalCache } from '../../../../web/data/localCache';
import { addNotes, setNoteBody } from '../../../../web/data/noteOps';
import { onLocalChange } from '../../../../web/data/changeSignal';
import type { SyncEnvironment } from '../../../../web/data/sync/enginePorts';
import { SupabaseCloud } from '../../../../web/data/sync/supabaseCloud';
import { SyncEngine } from '../../../../web/data/sync/syncEngine';
import type { NoteRow } from '../../../../web/data/sync/cloudPort';
import { pulledNote } from '../../../../web/data/sync/syncRecords';

const NOTE_COLUMNS =
  'id, folder_id, title, icon, sort_order, content_text, created_at, updated_at, deleted_at, version';

/** Runs come from local changes and the realtime channel only. */
const environment: SyncEnvironment = { isOnline: () => true, listen: (events) => onLocalChange(events.localChange) };

let client: SupabaseClient;
let userId = '';
let device: { cache: LocalCache; engine: SyncEngine } | null = null;

/** A new device with an open, empty cache; the previous one is stopped and its cache deleted. */
async function newDevice(): Promise<{ cache: LocalCache; engine: SyncEngine }> {
  if (device) {
    device.engine.stop();
    await device.cache.delete();
  }
  const cache = new LocalCache(`tavrel-bench-${newId()}`);
  await cache.open();
  const engine = new SyncEngine({ cache, cloud: new SupabaseCloud(client), userId, clientId: newId(), environment });
  device = { cache, engine };
  return device;
}

async function timed(work: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await work();
  return performance.now() - start;
}

const syncBench = {
  async signIn(endpoint: string, key: string, email: string, password: string): Promise<void> {
    client = createClient(endpoint, key, { auth: { persistSession: false, autoRefreshToken: false } });
    const answer = await client.auth.signInWithPassword({ email, password });
    if (answer.error) throw answer.error;
    userId = answer.data.user.id;
  },

  /**
   * One run of a new device: the whole account into an empty cache. The
   * cache is opened before the clock starts, as the app opens it at load.
   */
  async pullIntoEmptyCache(): Promise<{ ms: number; notes: number }> {
    const { cache, engine } = await newDevice();
    const ms = await timed(() => engine.syncNow());
    if (engine.getSnapshot().status !== 'idle') throw new Error(`pull failed: ${engine.getSnapshot().error}`);
    return { ms, notes: await cache.notes.count() };
  },

  /**
   * What storing the same notes costs the cache by itself: read first (not
   * timed), then written into a new, empty cache in one bulkPut, as records
   * of the shape the pull stores.
   */
  async storeOnly(rows: number): Promise<{ ms: number; notes: number }> {
    const answer = await client.from('notes').select(NOTE_COLUMNS).order('updated_at').limit(rows);
    if (answer.error) throw answer.error;
    const records = (answer.data as NoteRow[]).map((row) => pulledNote(undefined, row));
    const cache = new LocalCache(`tavrel-bench-store-${newId()}`);
    await cache.open();
    try {
      const ms = await timed(() => cache.notes.bulkPut(records));
      return { ms, notes: await cache.notes.count() };
    } finally {
      await cache.delete();
    }
  },

  /** The same rows in one read of the REST interface, parsed. */
  async rawRead(rows: number): Promise<{ ms: number; notes: number }> {
    let notes = 0;
    const ms = await timed(async () => {
      const answer = await client.from('notes').select(NOTE_COLUMNS).order('updated_at').limit(rows);
      if (answer.error) throw answer.error;
      notes = answer.data.length;
    });
    return { ms, notes };
  },

  /** One run after `count` notes were made in the device's first folder. */
  async pushNewNotes(count: number): Promise<{ ms: number; pending: number }> {
    if (!device) throw new Error('no device');
    const { cache, engine } = device;
    const folder = (await cache.folders.toCollection().first())!;
    await addNotes(
      cache,
      folder.id,
      Array.from({ length: count }, (_, i) => ({ id: newId(), title: `Pushed ${i}`, body: 'text', upload: null })),
    );
    const ms = await timed(() => engine.syncNow());
    return { ms, pending: engine.getSnapshot().pending };
  },

  /** One run after `count` notes already in the cloud were edited on the device. */
  async pushEditedNotes(count: number): Promise<{ ms: number; pending: number }> {
    if (!device) throw new Error('no device');
    const { cache, engine } = device;
    const notes = await cache.notes.limit(count).toArray();
    for (const note of notes) await setNoteBody(cache, note.id, `${note.body} edited`);
    const ms = await timed(() => engine.syncNow());
    return { ms, pending: engine.getSnapshot().pending };
  },

  /** Starts this device's engine, which wakes on local changes and on the realtime channel. */
  async startDevice(): Promise<void> {
    const { engine } = await newDevice();
    engine.start();
    await engine.syncNow();
  },

  async firstNoteId(): Promise<string> {
    return (await device!.cache.notes.toCollection().first())!.id;
  },

  /** Types into a note; returns the wall-clock time of the write. */
  async write(noteId: string, text: string): Promise<number> {
    const at = Date.now();
    await setNoteBody(device!.cache, noteId, text);
    return at;
  },

  /** Waits until the note carries `text`; returns the wall-clock time it was seen. */
  async arrival(noteId: string, text: string): Promise<number> {
    for (;;) {
      if ((await device!.cache.notes.get(noteId))?.body === text) return Date.now();
      await new Promise((resolve) => setTimeout(resolve, 2));
    }
  },
};

declare global {
  interface Window {
    syncBench: typeof syncBench;
  }
}

window.syncBench = syncBench;
document.title = 'ready';
