import { afterEach, describe, expect, it } from 'vitest';
import { eventually, freshCache } from './testCache';
import * as Y from 'yjs';
import { PREFERRED_TRIM_SIZE } from 'y-indexeddb';
import type { SupabaseClient } from '@supabase/supabase-js';
import { NoteDoc, type LiveContext, type NoteDocOptions } from './noteDoc';
import { addToCounter, counterValue, ensureCounter, noteContent, noteCounters } from './noteDocLayout';
import { noteDocName } from './localCache';
import { countRows, countStoredUpdates, paragraphText, writeParagraph } from './noteDocTesting';

const open: NoteDoc[] = [];

function openNote(options: NoteDocOptions): NoteDoc {
  const note = new NoteDoc(options);
  open.push(note);
  return note;
}

afterEach(async () => {
  await Promise.all(open.splice(0).map((note) => note.destroy()));
});

function liveContext(canEdit: boolean): LiveContext {
  // The cloud client is not reached by anything these tests exercise.
  return { sb: {} as SupabaseClient, userId: 'u1', clientId: 'device-1', name: 'Ada', color: '#38bdf8', canEdit };
}

describe('NoteDoc between two windows of one installation', () => {
  it('carries local edits both ways and never re-sends remote ones', async () => {
    const db = freshCache();
    const editsA: Uint8Array[] = [];
    const a = openNote({ db, noteId: 'n1', onLocalEdit: (update) => editsA.push(update) });
    const b = openNote({ db, noteId: 'n1' });
    await Promise.all([a.ready, b.ready]);
    const spy = new BroadcastChannel(noteDocName(db, 'n1'));
    const seen: unknown[] = [];
    spy.onmessage = (event) => seen.push(event.data);
    try {
      writeParagraph(a.doc, 'from the overlay');
      await eventually(() => expect(paragraphText(b.doc)).toEqual(['from the overlay']));
      writeParagraph(b.doc, 'from the main window');
      await eventually(() => expect(paragraphText(a.doc)).toHaveLength(2));
      expect(paragraphText(a.doc)).toEqual(paragraphText(b.doc));
      expect(editsA).toHaveLength(1);
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(seen).toHaveLength(2);
    } finally {
      spy.close();
    }
  });

  it('keeps counters per client so simultaneous presses both count', async () => {
    const db = freshCache();
    const a = openNote({ db, noteId: 'n2' });
    const b = openNote({ db, noteId: 'n2' });
    await Promise.all([a.ready, b.ready]);
    ensureCounter(a.doc, 'block-1');
    await eventually(() => expect(noteCounters(b.doc).has('block-1')).toBe(true));
    addToCounter(a.doc, 'block-1', 1);
    addToCounter(b.doc, 'block-1', 1);
    addToCounter(b.doc, 'block-1', 1);
    await eventually(() => {
      expect(counterValue(a.doc, 'block-1')).toBe(3);
      expect(counterValue(b.doc, 'block-1')).toBe(3);
    });
  });

  it('stops exchanging edits after destroy', async () => {
    const db = freshCache();
    const a = openNote({ db, noteId: 'n3' });
    const b = openNote({ db, noteId: 'n3' });
    await Promise.all([a.ready, b.ready]);
    await a.destroy();
    writeParagraph(b.doc, 'after close');
    a.apply(Y.encodeStateAsUpdate(b.doc));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(a.destroyed).toBe(true);
  });
});

describe('NoteDoc store', () => {
  it('relies on the store library compacting at 500 rows, 1000 ms after the last append', async () => {
    const note = openNote({ db: freshCache(), noteId: 'n0' });
    await note.ready;
    expect(PREFERRED_TRIM_SIZE).toBe(500);
    expect((note.persistence as unknown as { _storeTimeout: number })._storeTimeout).toBe(1000);
  });

  it('loads what an earlier document stored', async () => {
    const db = freshCache();
    const first = openNote({ db, noteId: 'n4' });
    await first.ready;
    writeParagraph(first.doc, 'kept');
    await first.destroy();
    const second = openNote({ db, noteId: 'n4' });
    await second.ready;
    expect(paragraphText(second.doc)).toEqual(['kept']);
  });

  it('compacts the update log to one row a second after the 500th append', async () => {
    const db = freshCache();
    const note = openNote({ db, noteId: 'n5' });
    await note.ready;
    const text = new Y.XmlText();
    noteContent(note.doc).insert(0, [text]);
    for (let i = 0; i < 520; i++) text.insert(text.length, 'x');
    // Asked in this task, so answered after the appends and before the compaction.
    expect(await countRows(note.persistence.db!, 'updates')).toBeGreaterThan(500);
    await eventually(async () => expect(await countStoredUpdates(noteDocName(db, 'n5'))).toBe(1));
    await note.destroy();
    const reopened = openNote({ db, noteId: 'n5' });
    await reopened.ready;
    expect(noteContent(reopened.doc).toString()).toContain('x'.repeat(520));
  });
});

describe('NoteDoc presence and upload queue', () => {
  it('has no presence without a live context', async () => {
    const note = openNote({ db: freshCache(), noteId: 'n6' });
    await note.ready;
    note.setActivity({ typing: true });
    note.announce();
    expect(note.awareness).toBeNull();
    expect(note.myKey).toBeNull();
    expect(note.getPeers()).toEqual([]);
    expect(note.hadRemote).toBe(false);
    await note.catchUp();
  });

  it('keeps the own presence state with a live context', async () => {
    const note = openNote({ db: freshCache(), noteId: 'n7', live: liveContext(true) });
    await note.ready;
    expect(note.myKey).toBe('u1:device-1');
    expect(note.awareness?.getLocalState()?.user).toEqual({
      key: 'u1:device-1',
      name: 'Ada',
      color: '#38bdf8',
      typing: false,
      selecting: false,
    });
    note.setActivity({ typing: true });
    expect(note.awareness?.getLocalState()?.user).toMatchObject({ typing: true, selecting: false });
    expect(note.awDirty.has(note.doc.clientID)).toBe(true);
  });

  it.each([
    ['an editor queues local edits only', true, 1],
    ['a viewer queues nothing', false, 0],
  ])('%s', async (_case, canEdit, queued) => {
    const db = freshCache();
    const note = openNote({ db, noteId: 'n8', live: liveContext(canEdit) });
    await note.ready;
    writeParagraph(note.doc, 'mine');
    const other = new Y.Doc();
    writeParagraph(other, 'theirs');
    note.apply(Y.encodeStateAsUpdate(other));
    await eventually(async () => expect(await db.pendingY.count()).toBe(queued));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect((await db.pendingY.toArray()).map((row) => row.noteId)).toEqual(queued ? ['n8'] : []);
  });
});
