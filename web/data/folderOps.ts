import { notifyLocalChange } from './changeSignal';
import { newId } from './ids';
import { withChanged } from './changedFields';
import { isLive, nextPosition, softDeletion, trimAndCut } from './listOrder';
import { currentUserId, type LocalCache } from './localCache';
import type { FolderPatch, FolderRecord } from './records';

export const FOLDER_NAME_MAX = 60;
export const DEFAULT_FOLDER_NAME = 'New folder';

export async function createFolder(
  cache: LocalCache,
  gameId: string,
  name: string,
  icon: string | null = null,
): Promise<FolderRecord> {
  const now = Date.now();
  const folder = await cache.transaction('rw', cache.folders, async () => {
    const siblings = await cache.folders.where('gameId').equals(gameId).toArray();
    const created: FolderRecord = {
      id: newId(now),
      gameId,
      name: trimAndCut(name, FOLDER_NAME_MAX) || DEFAULT_FOLDER_NAME,
      icon,
      color: null,
      sortOrder: nextPosition(siblings),
      createdAt: now,
      updatedAt: now,
      deletedAt: null,
      version: 1,
      role: 'admin',
      ownerId: currentUserId(),
      dirty: 1,
      synced: 0,
      changed: [],
    };
    await cache.folders.add(created);
    return created;
  });
  notifyLocalChange();
  return folder;
}

/** Applies a patch to an existing folder; a blank name keeps the old one. */
export async function updateFolder(cache: LocalCache, folderId: string, patch: FolderPatch): Promise<void> {
  const folder = await cache.folders.get(folderId);
  if (!folder) return;
  const changes: Partial<FolderRecord> = { ...patch };
  if (patch.name !== undefined) {
    changes.name = trimAndCut(patch.name, FOLDER_NAME_MAX) || folder.name;
  }
  const fields = Object.keys(patch) as (keyof FolderPatch)[];
  await cache.folders.update(folderId, (row) => {
    Object.assign(row, changes, {
      updatedAt: Date.now(),
      version: row.version + 1,
      dirty: 1,
      changed: withChanged(row.changed, fields),
    });
  });
  notifyLocalChange();
}

/** Soft-deletes the folder and every note in it. */
export async function deleteFolder(cache: LocalCache, folderId: string): Promise<void> {
  const now = Date.now();
  await cache.transaction('rw', cache.folders, cache.notes, async () => {
    await cache.notes.where('folderId').equals(folderId).filter(isLive).modify(softDeletion(now));
    await cache.folders.update(folderId, softDeletion(now));
  });
  notifyLocalChange();
}

/**
 * Removes for good a folder the user can no longer reach, with its notes and
 * their queued updates. With `onlyIf`, the folder is read inside the same
 * transaction and kept when the test fails; returns whether it was removed.
 */
export async function purgeFolder(
  cache: LocalCache,
  folderId: string,
  onlyIf?: (folder: FolderRecord) => boolean,
): Promise<boolean> {
  return cache.transaction('rw', cache.folders, cache.notes, cache.pendingY, async () => {
    if (onlyIf) {
      const folder = await cache.folders.get(folderId);
      if (!folder || !onlyIf(folder)) return false;
    }
    const noteIds = (await cache.notes.where('folderId').equals(folderId).primaryKeys()) as string[];
    if (noteIds.length > 0) await cache.pendingY.where('noteId').anyOf(noteIds).delete();
    await cache.notes.bulkDelete(noteIds);
    await cache.folders.delete(folderId);
    return true;
  });
}

/** A folder the user did not make: another member's, or one where the user is not an admin. */
export function isSharedWithMe(folder: Pick<FolderRecord, 'role' | 'ownerId'>, userId: string | null): boolean {
  return folder.role !== 'admin' || (folder.ownerId !== null && folder.ownerId !== userId);
}
