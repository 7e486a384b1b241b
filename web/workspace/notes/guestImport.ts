import { hasGames } from '../../data/gameOps';
import { GUEST_MOVE_PENDING, importGuestData, wipeGuestData } from '../../data/guestImport';
import { GUEST_CACHE_NAME, type LocalCache } from '../../data/localCache';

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
 * A move left under way by a closed page is finished rather than copied again.
 */
export async function moveGuestNotes(guestCache: LocalCache, userCache: LocalCache): Promise<void> {
  if (!(await pendingGuestMove(userCache))) await importGuestData(guestCache, userCache);
  await finishGuestMove(guestCache, userCache);
}

/**
 * Finishes a move that a closed page left under way; otherwise answers
 * whether to ask the user about the guest's notes.
 */
export async function resumeGuestMoveOrOffer(userCache: LocalCache, guestCache: LocalCache): Promise<boolean> {
  if (!(await pendingGuestMove(userCache))) return shouldOfferGuestImport(userCache, guestCache);
  await finishGuestMove(guestCache, userCache);
  return false;
}

/** The notes whose documents a move under way still has to bring along; null when no move is. */
async function pendingGuestMove(userCache: LocalCache): Promise<string[] | null> {
  const pending = (await userCache.meta.get(GUEST_MOVE_PENDING))?.value;
  return Array.isArray(pending) ? (pending as string[]) : null;
}

/** Brings the documents along (again, harmlessly, after an interruption), empties the guest cache and closes the move. */
async function finishGuestMove(guestCache: LocalCache, userCache: LocalCache): Promise<void> {
  // Loaded here, with Yjs, rather than with the workspace, which starts without them.
  const { migrateNoteDoc } = await import('../../data/migrateNoteDoc');
  for (const noteId of (await pendingGuestMove(userCache)) ?? []) await migrateNoteDoc(guestCache, userCache, noteId);
  await wipeGuestData(guestCache);
  await userCache.transaction('rw', userCache.meta, async () => {
    await userCache.meta.delete(GUEST_MOVE_PENDING);
    await markGuestImportHandled(userCache);
  });
}

export async function markGuestImportHandled(userCache: LocalCache, now: number = Date.now()): Promise<void> {
  await userCache.meta.put({ key: GUEST_IMPORT_HANDLED, value: now });
}
