import { afterEach, describe, expect, it, vi } from 'vitest';
import { freshCache } from '../data/testCache';
import { createFolder, deleteFolder } from '../data/folderOps';
import type { SavedOverlayState } from '../data/host';
import { createNote, deleteNote } from '../data/noteOps';
import type { LocalCache } from '../data/localCache';
import { noteForFolder, resolveSelection, selectionForSwitch } from './selection';

const GAME = 'g-1';

function remembered(folderId: string | null, noteId: string | null) {
  const state: SavedOverlayState = { gameId: GAME, x: null, y: null, w: null, h: null, opacity: 0.5, folderId, noteId };
  return async () => state;
}
const nothingRemembered = async () => null;

afterEach(() => {
  vi.useRealTimers();
});

/** Two folders (first and second in list order) with two notes each, and an empty third. */
async function library(cache: LocalCache) {
  const first = await createFolder(cache, GAME, 'First');
  const second = await createFolder(cache, GAME, 'Second');
  const empty = await createFolder(cache, GAME, 'Empty');
  const notes = {
    a1: await createNote(cache, first.id, 'A1'),
    a2: await createNote(cache, first.id, 'A2'),
    b1: await createNote(cache, second.id, 'B1'),
    b2: await createNote(cache, second.id, 'B2'),
  };
  return { first, second, empty, notes };
}

describe('resolveSelection', () => {
  it('takes the remembered folder and note, else the first note of the remembered folder, else the first note', async () => {
    const cache = freshCache();
    const { first, second, notes } = await library(cache);
    const cases: [string, () => Promise<SavedOverlayState | null>, string, string][] = [
      ['remembered pair', remembered(second.id, notes.b2.id), second.id, notes.b2.id],
      ['remembered note gone', remembered(second.id, 'gone'), second.id, notes.b1.id],
      ['remembered folder gone', remembered('gone', notes.b2.id), first.id, notes.a1.id],
      ['nothing remembered', nothingRemembered, first.id, notes.a1.id],
    ];
    for (const [name, read, folderId, noteId] of cases) {
      expect(await resolveSelection(cache, GAME, read), name).toEqual({ gameId: GAME, folderId, noteId, tied: false });
    }
  });

  it('skips deleted folders and notes and folders without notes', async () => {
    const cache = freshCache();
    const { first, second, empty, notes } = await library(cache);
    await deleteFolder(cache, first.id);
    await deleteNote(cache, notes.b1.id);
    const found = await resolveSelection(cache, GAME, remembered(empty.id, null));
    expect(found).toEqual({ gameId: GAME, folderId: second.id, noteId: notes.b2.id, tied: false });
  });

  it('answers none for a game with folders but no note', async () => {
    const cache = freshCache();
    await createFolder(cache, GAME, 'Empty');
    expect(await resolveSelection(cache, GAME, nothingRemembered)).toBeNull();
  });
});

describe('selectionForSwitch', () => {
  it('makes a "Notes" folder with an "Untitled" note for a game without folders', async () => {
    const cache = freshCache();
    const chosen = await selectionForSwitch(cache, GAME, nothingRemembered);
    const folder = await cache.folders.get(chosen.folderId);
    const note = await cache.notes.get(chosen.noteId);
    expect(folder).toMatchObject({ gameId: GAME, name: 'Notes' });
    expect(note).toMatchObject({ folderId: folder!.id, title: 'Untitled' });
  });

  it('puts the new note into the oldest live folder when no folder has notes', async () => {
    const cache = freshCache();
    // Ids order by creation time only across milliseconds; step the clock so the three differ.
    vi.useFakeTimers({ toFake: ['Date'], now: 1_800_000_000_000 });
    const gone = await createFolder(cache, GAME, 'Gone');
    vi.advanceTimersByTime(1);
    const oldest = await createFolder(cache, GAME, 'Oldest');
    vi.advanceTimersByTime(1);
    const newer = await createFolder(cache, GAME, 'Newer');
    await deleteFolder(cache, gone.id);
    await cache.folders.update(newer.id, { sortOrder: -5 }); // list order does not matter here
    const chosen = await selectionForSwitch(cache, GAME, nothingRemembered);
    expect(chosen.folderId).toBe(oldest.id);
    expect(await cache.folders.where('gameId').equals(GAME).count()).toBe(3);
  });

  it('shows an existing note without creating anything', async () => {
    const cache = freshCache();
    const { second, notes } = await library(cache);
    const chosen = await selectionForSwitch(cache, GAME, remembered(second.id, notes.b2.id));
    expect(chosen.noteId).toBe(notes.b2.id);
    expect(await cache.notes.count()).toBe(4);
  });
});

describe('noteForFolder', () => {
  it('picks the lowest sort order, creates a note in an empty folder, and leaves an empty viewer folder alone', async () => {
    const cache = freshCache();
    const { first, empty, notes } = await library(cache);
    await cache.notes.update(notes.a2.id, { sortOrder: -1 });
    expect(await noteForFolder(cache, first)).toBe(notes.a2.id);

    const made = await noteForFolder(cache, empty);
    expect(await cache.notes.get(made!)).toMatchObject({ folderId: empty.id, title: 'Untitled' });

    const viewer = { ...(await createFolder(cache, GAME, 'Shared')), role: 'viewer' as const };
    expect(await noteForFolder(cache, viewer)).toBeNull();
    expect(await cache.notes.where('folderId').equals(viewer.id).count()).toBe(0);
  });
});
