import { describe, expect, it } from 'vitest';
import { countSignals, freshCache } from './testCache';
import { addGame, hasGames, removeGame } from './gameOps';
import { createFolder } from './folderOps';
import { createNote } from './noteOps';
import { colorFor } from './colors';
import type { LocalCache } from './localCache';
import type { GameRecord } from './records';

const VALORANT = { slug: 'valorant', name: 'Valorant' };

async function sharedGame(cache: LocalCache, name: string): Promise<GameRecord> {
  const game = { ...(await addGame(cache, { name })), viaShare: 1 as const, dirty: 0 as const, synced: 1 as const };
  await cache.games.put(game);
  return game;
}

describe('addGame', () => {
  const signals = countSignals();

  it('stores a new catalogue game with its defaults', async () => {
    const cache = freshCache();
    const game = await addGame(cache, { slug: 'valorant', name: '  Valorant  ' });
    expect(game).toMatchObject({
      slug: 'valorant',
      name: 'Valorant',
      color: colorFor('valorant'),
      sortOrder: 1,
      pinned: false,
      deletedAt: null,
      dirty: 1,
      synced: 0,
      viaShare: 0,
    });
    expect(game.createdAt).toBe(game.updatedAt);
    expect(await cache.games.get(game.id)).toEqual(game);
    expect(signals.count).toBe(1);
  });

  it('takes the known cloud id of a catalogue slug', async () => {
    const cache = freshCache();
    const game = await addGame(cache, VALORANT, { valorant: 'cloud-valorant' });
    expect(game.id).toBe('cloud-valorant');
    const custom = await addGame(cache, { name: 'Homebrew' }, { valorant: 'cloud-valorant' });
    expect(custom.id).not.toBe('cloud-valorant');
    expect(custom).toMatchObject({ slug: null, color: colorFor('Homebrew') });
  });

  it.each([
    ['the same catalogue entry', VALORANT],
    ['a custom game of the same name in another case', { name: 'valorant' }],
  ])('returns the existing game for %s', async (_case, pick) => {
    const cache = freshCache();
    const first = await addGame(cache, VALORANT);
    expect(await addGame(cache, pick)).toEqual(first);
    expect(await cache.games.count()).toBe(1);
  });

  it('adds a second game when only a deleted one matches', async () => {
    const cache = freshCache();
    const first = await addGame(cache, VALORANT);
    await removeGame(cache, first.id);
    const second = await addGame(cache, VALORANT);
    expect(second.id).not.toBe(first.id);
    expect(second.sortOrder).toBe(1);
  });

  it('adopts a game listed only through a shared folder', async () => {
    const cache = freshCache();
    const shared = await sharedGame(cache, 'Deep Rock Galactic');
    const adopted = await addGame(cache, { name: 'deep rock galactic' });
    expect(adopted).toMatchObject({ id: shared.id, viaShare: 0, dirty: 1, synced: 1 });
    expect(await cache.games.get(shared.id)).toEqual(adopted);
    expect(await cache.games.count()).toBe(1);
  });

  it('cuts the name to 80 characters and refuses a blank one without a signal', async () => {
    const cache = freshCache();
    expect((await addGame(cache, { name: 'x'.repeat(90) })).name).toBe('x'.repeat(80));
    const before = signals.count;
    await expect(addGame(cache, { name: '   ' })).rejects.toThrow('Game name is required');
    expect(signals.count).toBe(before);
  });
});

describe('removeGame', () => {
  it('deletes the own folders and their notes and keeps a game with a shared folder listed', async () => {
    const cache = freshCache();
    const game = await addGame(cache, VALORANT);
    const own = await createFolder(cache, game.id, 'Mine');
    const ownNote = await createNote(cache, own.id);
    const shared = await createFolder(cache, game.id, 'Team');
    await cache.folders.update(shared.id, { role: 'editor' });
    const sharedNote = await createNote(cache, shared.id);

    await removeGame(cache, game.id);

    expect(await cache.games.get(game.id)).toMatchObject({ viaShare: 1, dirty: 1, deletedAt: null });
    expect((await cache.folders.get(own.id))?.deletedAt).not.toBeNull();
    expect(await cache.notes.get(ownNote.id)).toMatchObject({ dirty: 1, deletedAt: expect.any(Number) });
    expect((await cache.folders.get(shared.id))?.deletedAt).toBeNull();
    expect((await cache.notes.get(sharedNote.id))?.deletedAt).toBeNull();
  });

  it('deletes a game without shared folders', async () => {
    const cache = freshCache();
    const game = await addGame(cache, VALORANT);
    await createFolder(cache, game.id, 'Mine');
    await removeGame(cache, game.id);
    const removed = await cache.games.get(game.id);
    expect(removed).toMatchObject({ dirty: 1, viaShare: 0 });
    expect(removed?.deletedAt).toEqual(removed?.updatedAt);
    expect(await hasGames(cache)).toBe(false);
  });
});

describe('hasGames', () => {
  it('is true only with a live game', async () => {
    const cache = freshCache();
    expect(await hasGames(cache)).toBe(false);
    await addGame(cache, { name: 'Tetris' });
    expect(await hasGames(cache)).toBe(true);
  });
});
