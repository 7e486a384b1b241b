import { addGame, type CatalogIds, type GamePick } from '../../data/gameOps';
import type { LocalCache } from '../../data/localCache';
import type { GameRecord } from '../../data/records';

/**
 * Adds a game chosen in the add-game dialog. Catalogue games take their cloud
 * id when the sync engine has learned it (it keeps the map in the cache's
 * meta table); a game already listed comes back as it is.
 */
export async function addChosenGame(cache: LocalCache, pick: GamePick): Promise<GameRecord> {
  const known = await cache.meta.get('catalogIds').catch(() => undefined);
  const catalogIds = (known?.value ?? undefined) as CatalogIds | undefined;
  return addGame(cache, pick, catalogIds);
}
