import { eventually, freshCache } from '../../data/testCache';
import { afterEach, describe, expect, it } from 'vitest';
import { createFolder, deleteFolder, purgeFolder } from '../../data/folderOps';
import { addGame } from '../../data/gameOps';
import { clearLocalData } from '../../data/guestImport';
import type { LocalCache } from '../../data/localCache';
import { createNote, deleteNote, setNoteBody, updateNote } from '../../data/noteOps';
import { LiveSearchIndex } from './liveSearchIndex';

const running: LiveSearchIndex[] = [];
afterEach(() => running.splice(0).forEach((live) => live.stop()));

function follow(cache: LocalCache): LiveSearchIndex {
  const live = new LiveSearchIndex(cache);
  running.push(live);
  return live;
}

const found = (live: LiveSearchIndex, query: string) => live.index.search(query).map((hit) => hit.title);

async function folderIn(cache: LocalCache) {
  const game = await addGame(cache, { name: 'Elden Ring' }, {});
  return createFolder(cache, game.id, 'Bosses');
}

describe('the live search index', () => {
  it('indexes what is stored, across build pages', async () => {
    const cache = freshCache();
    const folder = await folderIn(cache);
    await cache.notes.bulkAdd(
      Array.from({ length: 600 }, (_, i) => ({
        id: `n${String(i).padStart(4, '0')}`,
        folderId: folder.id,
        title: `Note ${i}`,
        icon: null,
        body: i === 599 ? 'the last one' : 'filler',
        sortOrder: i,
        createdAt: i,
        updatedAt: i,
        deletedAt: null,
        version: 1,
        dirty: 1 as const,
        synced: 0 as const,
      })),
    );
    const live = follow(cache);
    await live.ready;
    expect(live.index.size).toBe(600);
    expect(found(live, 'last')).toEqual(['Note 599']);
  });

  it('follows new, edited, deleted and purged notes without a rebuild', async () => {
    const cache = freshCache();
    const folder = await folderIn(cache);
    const live = follow(cache);
    await live.ready;
    let changes = 0;
    live.subscribe(() => changes++);

    const note = await createNote(cache, folder.id, 'Malenia');
    await eventually(() => expect(found(live, 'malenia')).toEqual(['Malenia']));
    await setNoteBody(cache, note.id, 'waterfowl dance');
    await eventually(() => expect(found(live, 'waterfowl')).toEqual(['Malenia']));
    await updateNote(cache, note.id, { title: 'Radahn' });
    await eventually(() => expect(found(live, 'malenia')).toEqual([]));
    expect(changes).toBeGreaterThanOrEqual(3);

    await deleteNote(cache, note.id);
    await eventually(() => expect(live.index.size).toBe(0));

    const other = await createNote(cache, folder.id, 'Godrick');
    await eventually(() => expect(live.index.size).toBe(1));
    await purgeFolder(cache, folder.id);
    await eventually(() => expect(found(live, 'godrick')).toEqual([]));
    expect(other.id).toBeTruthy();
  });

  it('drops a folder deleted with its notes, and everything when the cache is cleared', async () => {
    const cache = freshCache();
    const folder = await folderIn(cache);
    const live = follow(cache);
    await live.ready;
    await createNote(cache, folder.id, 'One');
    await createNote(cache, folder.id, 'Two');
    await eventually(() => expect(live.index.size).toBe(2));
    await deleteFolder(cache, folder.id);
    await eventually(() => expect(live.index.size).toBe(0));

    const again = await folderIn(cache);
    await createNote(cache, again.id, 'Three');
    await eventually(() => expect(live.index.size).toBe(1));
    await clearLocalData(cache);
    await eventually(() => expect(live.index.size).toBe(0));
  });

  it('ignores other caches', async () => {
    const cache = freshCache();
    const other = freshCache();
    const live = follow(cache);
    await live.ready;
    await createNote(other, (await folderIn(other)).id, 'Elsewhere');
    await createNote(cache, (await folderIn(cache)).id, 'Here');
    await eventually(() => expect(found(live, 'here')).toEqual(['Here']));
    expect(found(live, 'elsewhere')).toEqual([]);
  });
});
