// Picking the game, folder and note the overlay shows, against the local cache.
import { createFolder } from '../data/folderOps';
import { hostBridge, type SavedOverlayState } from '../data/host';
import { byListOrder, isLive } from '../data/listOrder';
import type { LocalCache } from '../data/localCache';
import { createNote } from '../data/noteOps';
import type { FolderRecord, NoteRecord } from '../data/records';
import type { Selection } from './model';

/** Reads a game's remembered overlay row from the host. */
export type ReadOverlayState = (gameId: string) => Promise<SavedOverlayState | null>;

export const FIRST_FOLDER_NAME = 'Notes';

async function liveFolders(cache: LocalCache, gameId: string): Promise<FolderRecord[]> {
  return cache.folders.where('gameId').equals(gameId).filter(isLive).toArray();
}

async function liveNotes(cache: LocalCache, folderId: string): Promise<NoteRecord[]> {
  return cache.notes.where('folderId').equals(folderId).filter(isLive).toArray();
}

/**
 * The note to show for a game: the remembered folder and note when they still
 * exist, else the first note of the first folder that has one; none when the
 * game has no note at all.
 */
export async function resolveSelection(
  cache: LocalCache,
  gameId: string,
  readState: ReadOverlayState = hostBridge.getOverlayState,
): Promise<Selection | null> {
  const saved = await readState(gameId);
  const folders = (await liveFolders(cache, gameId)).sort(byListOrder);
  const remembered = folders.find((folder) => folder.id === saved?.folderId);
  for (const folder of remembered ? [remembered, ...folders] : folders) {
    const notes = (await liveNotes(cache, folder.id)).sort(byListOrder);
    const note = notes.find((candidate) => candidate.id === saved?.noteId) ?? notes[0];
    if (note) return { gameId, folderId: folder.id, noteId: note.id, tied: false };
  }
  return null;
}

/**
 * What switching to a game shows: its resolved note, or a new "Untitled" note
 * in its oldest folder (a new "Notes" folder when it has none).
 */
export async function selectionForSwitch(
  cache: LocalCache,
  gameId: string,
  readState: ReadOverlayState = hostBridge.getOverlayState,
): Promise<Selection> {
  const resolved = await resolveSelection(cache, gameId, readState);
  if (resolved) return resolved;
  // Ids are time-ordered, so id order is the order the folders were made in.
  const oldest = (await liveFolders(cache, gameId)).sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))[0];
  const folder = oldest ?? (await createFolder(cache, gameId, FIRST_FOLDER_NAME));
  const note = await createNote(cache, folder.id);
  return { gameId, folderId: folder.id, noteId: note.id, tied: false };
}

/**
 * The note to pin when a folder is chosen: its first note, or a new one when
 * it is empty and the user may write in it; null for an empty viewer folder.
 */
export async function noteForFolder(cache: LocalCache, folder: FolderRecord): Promise<string | null> {
  const notes = (await liveNotes(cache, folder.id)).sort((a, b) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0));
  if (notes[0]) return notes[0].id;
  if (folder.role === 'viewer') return null;
  return (await createNote(cache, folder.id)).id;
}

/** The text of a failure as the panel shows it. */
export function failureText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}
