import { liveQuery, type Observable, type Table } from 'dexie';
import { byListOrder, isLive } from './listOrder';
import { liveList } from './liveList';
import { currentUserId, type LocalCache } from './localCache';
import type { FolderRecord, GameRecord, NoteRecord } from './records';

export interface Counts {
  /** Live games of the user's own library. */
  games: number;
  /** Live folders the user owns. */
  folders: number;
  /** Live notes. */
  notes: number;
}

type MaybeCache = LocalCache | null | undefined;

/*
 * Each query re-evaluates whenever a store it read changes, in this window or
 * another window on the same database (Dexie propagates commits between
 * windows itself). The lists also show the rows another window commits as
 * they arrive (liveList).
 */

export function watchGames(cache: MaybeCache): Observable<GameRecord[]> {
  if (!cache) return liveQuery(() => []);
  return liveList({
    cache,
    table: 'games',
    read: async () => (await cache.games.filter(isLive).toArray()).sort(byListOrder),
    belongs: isLive,
    order: byListOrder,
  });
}

export function watchFolders(cache: MaybeCache, gameId: string | null | undefined): Observable<FolderRecord[]> {
  if (!cache || !gameId) return liveQuery(() => []);
  return liveList({
    cache,
    table: 'folders',
    read: () => liveChildren(cache.folders, 'gameId', gameId),
    belongs: (folder) => isLive(folder) && folder.gameId === gameId,
    order: byListOrder,
  });
}

export function watchFolder(cache: MaybeCache, folderId: string | null | undefined): Observable<FolderRecord | null> {
  return liveQuery(async () => liveOrNull(cache && folderId ? await cache.folders.get(folderId) : undefined));
}

export function watchNotes(cache: MaybeCache, folderId: string | null | undefined): Observable<NoteRecord[]> {
  if (!cache || !folderId) return liveQuery(() => []);
  return liveList({
    cache,
    table: 'notes',
    read: () => liveChildren(cache.notes, 'folderId', folderId),
    belongs: (note) => isLive(note) && note.folderId === folderId,
    order: byListOrder,
  });
}

export function watchNote(cache: MaybeCache, noteId: string | null | undefined): Observable<NoteRecord | null> {
  return liveQuery(async () => liveOrNull(cache && noteId ? await cache.notes.get(noteId) : undefined));
}

export function watchCounts(cache: MaybeCache): Observable<Counts> {
  return liveQuery(async () => {
    if (!cache) return { games: 0, folders: 0, notes: 0 };
    const userId = currentUserId();
    const [games, folders, notes] = await Promise.all([
      cache.games.filter((game) => isLive(game) && game.viaShare === 0).count(),
      cache.folders.filter((folder) => isOwnedFolder(folder, userId)).count(),
      cache.notes.filter(isLive).count(),
    ]);
    return { games, folders, notes };
  });
}

/** A live admin folder made here, not yet uploaded, or owned by the current user. */
export function isOwnedFolder(folder: FolderRecord, userId: string | null): boolean {
  if (!isLive(folder) || folder.role !== 'admin') return false;
  return folder.ownerId === null || folder.synced === 0 || folder.ownerId === userId;
}

/** The live rows under one parent, in list order. */
async function liveChildren<T extends FolderRecord | NoteRecord>(
  table: Table<T, string>,
  parentIndex: 'gameId' | 'folderId',
  parentId: string,
): Promise<T[]> {
  return (await table.where(parentIndex).equals(parentId).filter(isLive).toArray()).sort(byListOrder);
}

function liveOrNull<T extends { deletedAt: number | null }>(row: T | undefined): T | null {
  return row && isLive(row) ? row : null;
}
