import { hasGames } from '../../data/gameOps';
import { importGuestData, wipeGuestData } from '../../data/guestImport';
import { GUEST_CACHE_NAME, type LocalCache } from '../../data/localCache';
import { migrateNoteDoc } from '../../data/migrateNoteDoc';

/** Meta key of a user's cache once the guest-notes question was answered on this device. */
export const GUEST_IMPORT_HANDLED = 'guestImportHandled';

/** Whether to ask a signed-in user to bring this device's guest notes along. */
export async function shouldOfferGuestImport(userCache: LocalCache, guestCache: LocalCache): Promise<boolean> {
  if (userCache.name === GUEST_CACHE_NAME) return false;
  if (await userCache.meta.get(GUEST_IMPORT_HANDLED)) return false;
  return hasGames(guestCache);
}

/**
 * Moves the guest's games, folders, notes and note documents into the user's
 * cache, then empties the guest cache and deletes the guest's note documents.
 */
export async function moveGuestNotes(guestCache: LocalCache, userCache: LocalCache): Promise<void> {
  const noteIds = await importGuestData(guestCache, userCache);
  for (const noteId of noteIds) await migrateNoteDoc(guestCache, userCache, noteId);
  await wipeGuestData(guestCache);
}

export async function markGuestImportHandled(userCache: LocalCache, now: number = Date.now()): Promise<void> {
  await userCache.meta.put({ key: GUEST_IMPORT_HANDLED, value: now });
}
