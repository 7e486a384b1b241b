import { notifyLocalChange } from './changeSignal';
import { withChanged } from './changedFields';
import { colorFor } from './colors';
import { newId } from './ids';
import { isLive, nextPosition, softDeletion, trimAndCut } from './listOrder';
import type { LocalCache } from './localCache';
import type { GameRecord } from './records';

export const GAME_NAME_MAX = 80;

/** A catalogue entry (slug and name) or a custom game (name only). */
export interface GamePick {
  slug?: string | null;
  name: string;
}

/** Catalogue slug to cloud game id, as known to the sync engine. */
export type CatalogIds = Readonly<Record<string, string>>;

function matchesPick(game: GameRecord, slug: string | null, name: string): boolean {
  if (slug) return game.slug === slug;
  return game.name.toLowerCase() === name.toLowerCase();
}

/**
 * Adds a game to the user's library, or returns the live game it matches
 * (adopting one that was listed only through a shared folder).
 */
export async function addGame(cache: LocalCache, pick: GamePick, catalogIds?: CatalogIds): Promise<GameRecord> {
  const now = Date.now();
  const slug = pick.slug || null;
  const name = trimAndCut(pick.name, GAME_NAME_MAX);
  if (!name) throw new Error('Game name is required');
  const game = await cache.transaction('rw', cache.games, async () => {
    const games = await cache.games.toArray();
    const match = games.find((game) => isLive(game) && matchesPick(game, slug, name));
    if (match && match.viaShare === 0) return match;
    if (match) {
      // The cloud may hold no row of the user's own for it yet: the position goes too.
      const changed = withChanged(match.changed, ['viaShare', 'sortOrder']);
      const adopted: GameRecord = { ...match, viaShare: 0, dirty: 1, updatedAt: now, changed };
      await cache.games.put(adopted);
      return adopted;
    }
    const created: GameRecord = {
      id: (slug && catalogIds?.[slug]) || newId(now),
      slug,
      name,
      color: colorFor(slug ?? name),
      sortOrder: nextPosition(games),
      pinned: false,
      createdAt: now,
      updatedAt: now,
      deletedAt: null,
      dirty: 1,
      synced: 0,
      viaShare: 0,
      changed: [],
    };
    await cache.games.add(created);
    return created;
  });
  notifyLocalChange();
  return game;
}

/**
 * Removes a game from the user's library: the user's own (admin) folders and
 * their notes are deleted; a game that still has folders shared with the user
 * stays listed as shared, otherwise it is deleted too.
 */
export async function removeGame(cache: LocalCache, gameId: string): Promise<void> {
  const now = Date.now();
  await cache.transaction('rw', cache.games, cache.folders, cache.notes, async () => {
    const folders = (await cache.folders.where('gameId').equals(gameId).toArray()).filter(isLive);
    const ownFolders = folders.filter((folder) => folder.role === 'admin');
    for (const folder of ownFolders) {
      await cache.notes.where('folderId').equals(folder.id).filter(isLive).modify(softDeletion(now));
      await cache.folders.update(folder.id, softDeletion(now));
    }
    const sharedRemain = folders.length > ownFolders.length;
    if (sharedRemain) {
      await cache.games.update(gameId, (game) => {
        Object.assign(game, {
          viaShare: 1,
          dirty: 1,
          updatedAt: now,
          changed: withChanged(game.changed, ['viaShare']),
        });
      });
    } else {
      await cache.games.where('id').equals(gameId).filter(isLive).modify(softDeletion(now));
    }
  });
  notifyLocalChange();
}

export async function hasGames(cache: LocalCache): Promise<boolean> {
  const live = await cache.games.filter(isLive).first();
  return live !== undefined;
}
