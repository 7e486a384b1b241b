import { notifyLocalChange } from './changeSignal';
import { isLive } from './listOrder';
import { currentUserId, type LocalCache } from './localCache';
import { deleteNoteDocStores } from './noteDocStores';
import type { GameRecord } from './records';

/**
 * Meta key of a user's cache while a move of guest notes is under way: the
 * ids of the copied notes whose documents still have to follow. Written with
 * the copied rows, so a page closed or killed mid-move can finish it later.
 */
export const GUEST_MOVE_PENDING = 'guestMovePending';

function sameGame(user: GameRecord, guest: GameRecord): boolean {
  if (guest.slug && user.slug === guest.slug) return true;
  return user.name.toLowerCase() === guest.name.toLowerCase();
}

/**
 * Copies the guest's games, folders and notes into a user's cache, merging
 * games the user already has, and records the move as pending. Returns the
 * ids of the copied notes, whose documents the caller moves with
 * migrateNoteDoc.
 */
export async function importGuestData(guestCache: LocalCache, userCache: LocalCache): Promise<string[]> {
  const [guestGames, guestFolders, guestNotes] = await Promise.all([
    guestCache.games.toArray(),
    guestCache.folders.toArray(),
    guestCache.notes.toArray(),
  ]);
  const userId = currentUserId();
  const tables = [userCache.games, userCache.folders, userCache.notes, userCache.meta];
  const noteIds = await userCache.transaction('rw', tables, async () => {
    const userGames = (await userCache.games.toArray()).filter(isLive);
    const gameIds = new Map<string, string>();
    for (const guest of guestGames.filter(isLive)) {
      const match = userGames.find((user) => sameGame(user, guest));
      if (match) {
        gameIds.set(guest.id, match.id);
        continue;
      }
      const copied: GameRecord = { ...guest, dirty: 1, synced: 0, viaShare: 0, changed: [] };
      await userCache.games.put(copied);
      userGames.push(copied);
      gameIds.set(guest.id, guest.id);
    }
    const copiedFolders = new Set<string>();
    for (const folder of guestFolders.filter(isLive)) {
      const gameId = gameIds.get(folder.gameId);
      if (!gameId) continue;
      await userCache.folders.put({
        ...folder,
        gameId,
        role: 'admin',
        ownerId: userId,
        dirty: 1,
        synced: 0,
        changed: [],
      });
      copiedFolders.add(folder.id);
    }
    const copiedNotes: string[] = [];
    for (const note of guestNotes.filter(isLive)) {
      // Only into folders that came along: a note of a folder left behind
      // (its game is gone) would point at no folder of the account, and its
      // upload would be refused.
      if (!copiedFolders.has(note.folderId)) continue;
      await userCache.notes.put({ ...note, dirty: 1, synced: 0, changed: [] });
      copiedNotes.push(note.id);
    }
    await userCache.meta.put({ key: GUEST_MOVE_PENDING, value: copiedNotes });
    return copiedNotes;
  });
  notifyLocalChange();
  return noteIds;
}

/** Empties the cache's record stores; meta stays. */
export async function clearLocalData(cache: LocalCache): Promise<void> {
  await cache.transaction('rw', [cache.games, cache.folders, cache.notes, cache.pendingY], async () => {
    await Promise.all([cache.games.clear(), cache.folders.clear(), cache.notes.clear(), cache.pendingY.clear()]);
  });
}

/** Deletes everything the guest keeps in this browser: the cache's rows and every note's document. */
export async function wipeGuestData(guestCache: LocalCache): Promise<void> {
  const noteIds = (await guestCache.notes.toCollection().primaryKeys()) as string[];
  await clearLocalData(guestCache);
  await deleteNoteDocStores(guestCache, noteIds);
}
