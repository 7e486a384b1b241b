import { afterEach, describe, expect, it, vi } from 'vitest';
import * as Y from 'yjs';
import { PREFERRED_TRIM_SIZE } from 'y-indexeddb';
import { countSignals, freshCache } from './testCache';
import { noteDocName } from './localCache';
import { broadcastChannel, indexedDbUpdates, pendingUploads } from './noteDocAdapters';
import { noteContent } from './noteDocLayout';
import { countStoredUpdates, paragraphText, writeParagraph } from './noteDocTesting';

afterEach(() => {
  vi.useRealTimers();
});

describe('the stored updates in the browser database', () => {
  it('loads what an earlier document stored, and counts a store closed before loading as loaded', async () => {
    const name = noteDocName(freshCache(), 'n1');
    const first = new Y.Doc();
    const store = indexedDbUpdates(name, first);
    // Asked before the store is open: answered once the load stored the document.
    await store.written();
    writeParagraph(first, 'kept');
    await store.written();
    await store.close();
    const second = new Y.Doc();
    const again = indexedDbUpdates(name, second);
    await again.loaded;
    expect(paragraphText(second)).toEqual(['kept']);
    await again.close();
    const cut = indexedDbUpdates(name, new Y.Doc());
    await cut.close();
    await cut.loaded;
  });

  it('folds the log into one row a second after the 500th append', async () => {
    expect(PREFERRED_TRIM_SIZE).toBe(500);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const name = noteDocName(freshCache(), 'n2');
    const doc = new Y.Doc();
    const store = indexedDbUpdates(name, doc);
    await store.loaded;
    const text = new Y.XmlText();
    noteContent(doc).insert(0, [text]);
    for (let i = 0; i < 520; i++) text.insert(text.length, 'x');
    // Read after the appends and, without the timer, before any folding.
    expect(await countStoredUpdates(name)).toBeGreaterThan(500);
    vi.advanceTimersByTime(999);
    expect(await countStoredUpdates(name)).toBeGreaterThan(500);
    vi.advanceTimersByTime(1);
    // The fold's transaction starts with the timer, so this later read sees it done.
    expect(await countStoredUpdates(name)).toBe(1);
    await store.close();
    const reopened = new Y.Doc();
    const again = indexedDbUpdates(name, reopened);
    await again.loaded;
    expect(noteContent(reopened).toString()).toContain('x'.repeat(520));
    await again.close();
  });
});

describe('the channel between windows', () => {
  it('delivers to the other windows only, and nothing once closed', async () => {
    const received: string[] = [];
    let arrived = () => {};
    const receive = (who: string) => (update: Uint8Array) => {
      received.push(`${who}:${update.join(',')}`);
      arrived();
    };
    const a = broadcastChannel('tavrel-test-channel', receive('a'));
    const b = broadcastChannel('tavrel-test-channel', receive('b'));
    const c = broadcastChannel('tavrel-test-channel', receive('c'));
    try {
      c.close();
      const delivered = new Promise<void>((resolve) => (arrived = resolve));
      a.post(new Uint8Array([1, 2]));
      await delivered;
      // A round trip through the same channel orders after the first message.
      const echoed = new Promise<void>((resolve) => (arrived = resolve));
      b.post(new Uint8Array([3]));
      await echoed;
      expect(received).toEqual(['b:1,2', 'a:3']);
    } finally {
      a.close();
      b.close();
    }
  });
});

describe('the upload queue', () => {
  const signals = countSignals();

  it('stores the update for the note and wakes the uploader', async () => {
    const db = freshCache();
    await pendingUploads(db, 'n3').add(new Uint8Array([7]));
    expect((await db.pendingY.toArray()).map((row) => [row.noteId, [...row.update]])).toEqual([['n3', [7]]]);
    expect(signals.count).toBe(1);
  });
});
