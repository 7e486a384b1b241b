import { afterEach, describe, expect, it } from 'vitest';
import { freshCache } from './testCache';
import { migrateNoteDoc } from './migrateNoteDoc';
import { NoteDoc } from './noteDoc';
import { cachedNotePorts } from './noteDocAdapters';
import { noteDocName, type LocalCache } from './localCache';
import { INITIAL_SNAPSHOT, setSyncEngine, type SyncEngineHandle } from './syncEngineSlot';
import { countStoredUpdates, paragraphText, writeParagraph } from './noteDocTesting';

class RecordingEngine implements SyncEngineHandle {
  readonly userId = 'u1';
  readonly catalogIds = {};
  readonly requests: (number | undefined)[] = [];
  start() {}
  stop() {}
  request(delayMs?: number) {
    this.requests.push(delayMs);
  }
  async syncNow() {}
  getSnapshot() {
    return INITIAL_SNAPSHOT;
  }
  subscribe() {
    return () => {};
  }
}

async function writeNote(cache: LocalCache, noteId: string, paragraphs: string[]): Promise<void> {
  const note = new NoteDoc({ noteId, ports: cachedNotePorts(cache, noteId) });
  await note.ready;
  for (const text of paragraphs) writeParagraph(note.doc, text);
  await note.destroy();
}

async function readNote(cache: LocalCache, noteId: string): Promise<string[]> {
  const note = new NoteDoc({ noteId, ports: cachedNotePorts(cache, noteId) });
  await note.ready;
  const text = paragraphText(note.doc);
  await note.destroy();
  return text;
}

afterEach(() => setSyncEngine(null));

describe('migrateNoteDoc', () => {
  it('merges a guest document into the user store as one row and queues it', async () => {
    const guest = freshCache();
    const user = freshCache();
    const engine = new RecordingEngine();
    setSyncEngine(engine);
    await writeNote(guest, 'n1', ['one', 'two', 'three']);
    await writeNote(user, 'n1', ['already here']);

    expect(await migrateNoteDoc(guest, user, 'n1')).toBe(true);

    expect(await countStoredUpdates(noteDocName(user, 'n1'))).toBe(1);
    expect((await readNote(user, 'n1')).sort()).toEqual(['already here', 'one', 'three', 'two']);
    const queued = await user.pendingY.toArray();
    expect(queued).toHaveLength(1);
    expect(queued[0].noteId).toBe('n1');
    expect(queued[0].update.length).toBeGreaterThan(2);
    expect(engine.requests).toEqual([500]);
    expect(await readNote(guest, 'n1')).toEqual(['one', 'two', 'three']);
  });

  it('skips an empty document', async () => {
    const guest = freshCache();
    const user = freshCache();
    const engine = new RecordingEngine();
    setSyncEngine(engine);
    await writeNote(guest, 'n2', []);
    expect(await migrateNoteDoc(guest, user, 'n2')).toBe(false);
    expect(await user.pendingY.count()).toBe(0);
    expect(engine.requests).toEqual([]);
  });

  it('queues without a sync engine', async () => {
    const guest = freshCache();
    const user = freshCache();
    await writeNote(guest, 'n3', ['offline']);
    expect(await migrateNoteDoc(guest, user, 'n3')).toBe(true);
    expect(await user.pendingY.count()).toBe(1);
  });
});
