import { liveQuery, type Observable } from 'dexie';
import { isLive } from '../../data/listOrder';
import type { LocalCache } from '../../data/localCache';
import type { NoteHit } from './noteSearchIndex';
import { highlight, snippetOf, type Segment } from './snippet';

/** Where a folder sits: its game, and the names shown above its results. */
export interface FolderPlace {
  gameId: string;
  gameName: string;
  folderName: string;
  folderIcon: string | null;
}

/** Every live folder of the cache with its game, kept current. */
export function watchFolderPlaces(cache: LocalCache): Observable<Map<string, FolderPlace>> {
  return liveQuery(async () => {
    const [games, folders] = await Promise.all([
      cache.games.filter(isLive).toArray(),
      cache.folders.filter(isLive).toArray(),
    ]);
    const gameNames = new Map(games.map((game) => [game.id, game.name]));
    const places = new Map<string, FolderPlace>();
    for (const folder of folders) {
      const gameName = gameNames.get(folder.gameId);
      if (gameName === undefined) continue;
      places.set(folder.id, { gameId: folder.gameId, gameName, folderName: folder.name, folderIcon: folder.icon });
    }
    return places;
  });
}

/** One result as shown. */
export interface ResultRow {
  noteId: string;
  folderId: string;
  gameId: string;
  title: Segment[];
  snippet: Segment[];
}

/** Results of one game and folder, in the order of their best result. */
export interface ResultGroup {
  key: string;
  place: FolderPlace;
  rows: ResultRow[];
}

/**
 * Groups ranked hits by game, then folder: games in the order of their best
 * result, and within a game its folders likewise. Hits whose folder is not
 * listed (deleted, out of reach) are left out.
 */
export function groupResults(
  hits: readonly NoteHit[],
  bodies: ReadonlyMap<string, string>,
  places: ReadonlyMap<string, FolderPlace>,
): ResultGroup[] {
  const groups = new Map<string, ResultGroup>();
  for (const hit of hits) {
    const place = places.get(hit.folderId);
    if (!place) continue;
    let group = groups.get(hit.folderId);
    if (!group) {
      group = { key: hit.folderId, place, rows: [] };
      groups.set(hit.folderId, group);
    }
    const terms = new Set(hit.terms);
    group.rows.push({
      noteId: hit.id,
      folderId: hit.folderId,
      gameId: place.gameId,
      title: highlight(hit.title.trim() || 'Untitled', terms),
      snippet: snippetOf(bodies.get(hit.id) ?? '', terms),
    });
  }
  const gameRank = new Map<string, number>();
  for (const group of groups.values())
    if (!gameRank.has(group.place.gameId)) gameRank.set(group.place.gameId, gameRank.size);
  return [...groups.values()].sort((a, b) => gameRank.get(a.place.gameId)! - gameRank.get(b.place.gameId)!);
}
