import { describe, expect, it } from 'vitest';
import { freshCache } from '../../data/testCache';
import { addGame } from '../../data/gameOps';
import { createFolder, deleteFolder } from '../../data/folderOps';
import { addDetectedGame, failureText } from './addDetectedGame';

describe('addDetectedGame', () => {
  it('adds a catalogue game by slug, with a "Notes" folder and a named note, and answers a tied pin', async () => {
    const cache = freshCache();
    await cache.meta.put({ key: 'catalogIds', value: { 'counter-strike-2': 'cloud-cs2' } });
    const pin = await addDetectedGame(cache, { name: 'CS2 (Steam)', slug: 'counter-strike-2' });
    expect(pin).toMatchObject({ gameId: 'cloud-cs2', tied: true });
    expect(await cache.games.get(pin.gameId)).toMatchObject({ slug: 'counter-strike-2', name: 'Counter-Strike 2' });
    expect(await cache.folders.get(pin.folderId)).toMatchObject({ gameId: pin.gameId, name: 'Notes' });
    expect(await cache.notes.get(pin.noteId)).toMatchObject({ folderId: pin.folderId, title: 'CS2 (Steam) notes' });
  });

  it.each([
    ['no slug', null],
    ['a slug outside the catalogue', 'not-a-catalogue-game'],
  ])('adds a custom game for an entry with %s', async (_, slug) => {
    const cache = freshCache();
    const pin = await addDetectedGame(cache, { name: 'Outer Wilds', slug });
    expect(await cache.games.get(pin.gameId)).toMatchObject({ slug: null, name: 'Outer Wilds' });
  });

  it('writes into the first live folder in id order of a game already listed', async () => {
    const cache = freshCache();
    const game = await addGame(cache, { name: 'Outer Wilds' });
    const made = [];
    for (const name of ['Old', 'Routes', 'Lore']) made.push(await createFolder(cache, game.id, name));
    const [first, second, last] = [...made].sort((a, b) => (a.id < b.id ? -1 : 1));
    // List positions put the last id first; the choice goes by id.
    await cache.folders.update(last!.id, { sortOrder: -5 });
    await deleteFolder(cache, first!.id);
    const pin = await addDetectedGame(cache, { name: 'outer wilds', slug: null });
    expect(pin).toMatchObject({ gameId: game.id, folderId: second!.id });
    expect(await cache.folders.where('gameId').equals(game.id).count()).toBe(3);
  });
});

describe('failureText', () => {
  it.each([
    [new Error('Game name is required'), 'Game name is required'],
    ['The database is locked', 'The database is locked'],
    [42, '42'],
  ])('shows %j as %j', (failure, text) => {
    expect(failureText(failure)).toBe(text);
  });
});
