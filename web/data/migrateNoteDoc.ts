import * as Y from 'yjs';
import { IndexeddbPersistence, storeState } from 'y-indexeddb';
import { noteDocName, type LocalCache } from './localCache';
import { currentSyncEngine } from './syncEngineSlot';

/** Encoded state of an empty document: nothing worth moving or uploading. */
const EMPTY_STATE_MAX_BYTES = 2;
/** Gives the import a moment to finish before the upload run. */
const SYNC_DELAY_MS = 500;

/**
 * Moves a note's document from the guest's store into the user's store and
 * queues its whole state for upload. Returns false for an empty document.
 * The guest's per-note database stays in place.
 */
export async function migrateNoteDoc(guestCache: LocalCache, userCache: LocalCache, noteId: string): Promise<boolean> {
  const state = await loadStoredState(noteDocName(guestCache, noteId));
  if (state.length <= EMPTY_STATE_MAX_BYTES) return false;
  await mergeCompacted(noteDocName(userCache, noteId), state);
  await userCache.pendingY.add({ noteId, update: state });
  currentSyncEngine()?.request(SYNC_DELAY_MS);
  return true;
}

/** The whole stored document of a per-note store, as one update. */
export async function loadStoredState(storeName: string): Promise<Uint8Array> {
  const doc = new Y.Doc();
  const persistence = new IndexeddbPersistence(storeName, doc);
  try {
    await persistence.whenSynced;
    return Y.encodeStateAsUpdate(doc);
  } finally {
    await persistence.destroy();
    doc.destroy();
  }
}

/** Applies the state to the stored document and leaves one whole-state row. */
export async function mergeCompacted(storeName: string, state: Uint8Array): Promise<void> {
  const doc = new Y.Doc();
  const persistence = new IndexeddbPersistence(storeName, doc);
  try {
    await persistence.whenSynced;
    Y.applyUpdate(doc, state);
    await storeState(persistence, true);
  } finally {
    await persistence.destroy();
    doc.destroy();
  }
}
