import { describe, expect, it, onTestFinished } from 'vitest';
import { eventually, freshCache, noteRow } from './testCache';
import type { Observable } from 'dexie';
import { LocalCache, setCurrentUser } from './localCache';
import { addGame } from './gameOps';
import { createFolder } from './folderOps';
import { createNote, deleteNote } from './noteOps';
import { isOwnedFolder, watchCounts, watchFolder, watchFolders, watchGames, watchNote, watchNotes } from './queries';
import type { FolderRecord } from './records';

/** Subscribes for the rest of the test and keeps every delivered value. */
function collect<T>(observable: Observable<T>): T[] {
  const values: T[] = [];
  const subscription = observable.subscribe((value) => values.push(value));
  onTestFinished(() => subscription.unsubscribe());
  return values;
}

async function latest<T>(values: T[], expected: unknown): Promise<void> {
  await eventually(() => expect(values.at(-1)).toEqual(expected));
}

describe('observable queries', () => {
  it('deliver nothing before the first evaluation, then follow writes', async () => {
    const cache = freshCache();
    const notes = collect(watchNotes(cache, 'folder-1'));
    expect(notes).toEqual([]);
    await latest(notes, []);
    const note = await createNote(cache, 'folder-1', 'Boss order');
    await latest(notes, [note]);
    await deleteNote(cache, note.id);
    await latest(notes, []);
  });

  it('list live rows by position, then creation time', async () => {
    const cache = freshCache();
    await cache.notes.bulkAdd([noteRow('c', 2, 1), noteRow('b', 1, 9), noteRow('a', 1, 3), noteRow('x', 0, 0, 5)]);
    const notes = collect(watchNotes(cache, 'f'));
    await eventually(() => expect(notes.at(-1)?.map((n) => n.id)).toEqual(['a', 'b', 'c']));
  });

  it('see writes made through another connection to the same database', async () => {
    const cache = freshCache();
    const otherWindow = freshCache(cache.name);
    const games = collect(watchGames(cache));
    await latest(games, []);
    const game = await addGame(otherWindow, { slug: 'valorant', name: 'Valorant' });
    await latest(games, [game]);
  });

  it('give single rows, or null when missing or deleted', async () => {
    const cache = freshCache();
    const folder = await createFolder(cache, 'game-1', 'Maps');
    const note = await createNote(cache, folder.id);
    const folders = collect(watchFolder(cache, folder.id));
    const notes = collect(watchNote(cache, note.id));
    const missing = collect(watchNote(cache, 'missing'));
    await latest(folders, folder);
    await latest(notes, note);
    await latest(missing, null);
    await deleteNote(cache, note.id);
    await latest(notes, null);
  });

  it.each<[string, (cache: LocalCache | null) => Observable<unknown>, unknown]>([
    ['watchGames', (cache) => watchGames(cache), []],
    ['watchFolders', (cache) => watchFolders(cache, 'g'), []],
    ['watchFolders without a game', () => watchFolders(freshCache(), null), []],
    ['watchFolder', (cache) => watchFolder(cache, 'f'), null],
    ['watchNotes', (cache) => watchNotes(cache, 'f'), []],
    ['watchNote', (cache) => watchNote(cache, 'n'), null],
    ['watchCounts', (cache) => watchCounts(cache), { games: 0, folders: 0, notes: 0 }],
  ])('%s without a cache gives the empty result', async (_name, watch, empty) => {
    await latest(collect(watch(null)), empty);
  });
});

describe('watchCounts', () => {
  it('counts own games, owned folders and live notes', async () => {
    const cache = freshCache();
    setCurrentUser('me');
    const own = await addGame(cache, { name: 'Own' });
    const shared = await addGame(cache, { name: 'Shared' });
    await cache.games.update(shared.id, { viaShare: 1 });
    const mine = await createFolder(cache, own.id, 'Mine');
    const theirs = await createFolder(cache, shared.id, 'Theirs');
    await cache.folders.update(theirs.id, { role: 'editor', ownerId: 'them', synced: 1 });
    await createNote(cache, mine.id);
    await createNote(cache, theirs.id);
    await latest(collect(watchCounts(cache)), { games: 1, folders: 1, notes: 2 });
  });

  const folder = (patch: Partial<FolderRecord>): FolderRecord => ({
    id: 'f',
    gameId: 'g',
    name: 'F',
    icon: null,
    color: null,
    sortOrder: 1,
    createdAt: 1,
    updatedAt: 1,
    deletedAt: null,
    version: 1,
    role: 'admin',
    ownerId: null,
    dirty: 0,
    synced: 1,
    ...patch,
  });

  it.each<[string, Partial<FolderRecord>, boolean]>([
    ['a guest folder', {}, true],
    ['an unsynced folder of someone else', { ownerId: 'them', synced: 0 }, true],
    ['an uploaded folder of the user', { ownerId: 'me' }, true],
    ['an uploaded admin folder of someone else', { ownerId: 'them' }, false],
    ['an editor folder', { role: 'editor' }, false],
    ['a deleted folder', { deletedAt: 3 }, false],
  ])('%s is owned: %s', (_case, patch, owned) => {
    expect(isOwnedFolder(folder(patch), 'me')).toBe(owned);
  });
});
