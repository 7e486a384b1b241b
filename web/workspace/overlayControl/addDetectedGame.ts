// Adding a running game that is not in the user's list: the game, somewhere
// to write, and a first note to pin over it.
import { createFolder } from '../../data/folderOps';
import type { Pin, RunningGame } from '../../data/host';
import { isLive } from '../../data/listOrder';
import type { LocalCache } from '../../data/localCache';
import { createNote } from '../../data/noteOps';
import { addChosenGame } from '../library/addChosenGame';
import { CATALOG_BY_SLUG } from '../library/catalog';

export const NEW_FOLDER_NAME = 'Notes';

/**
 * Adds the running entry's game (its catalogue game when the slug is known,
 * else a custom game of that name), takes its first live folder or makes a
 * "Notes" folder, and writes a new note there. Answers the tied pin for it.
 */
export async function addDetectedGame(cache: LocalCache, entry: Pick<RunningGame, 'name' | 'slug'>): Promise<Pin> {
  const catalogued = entry.slug ? CATALOG_BY_SLUG.get(entry.slug) : undefined;
  const pick = catalogued ? { slug: catalogued.slug, name: catalogued.name } : { name: entry.name };
  // Catalogue games take their cloud id when the sync engine has learned it.
  const game = await addChosenGame(cache, pick);
  const folders = (await cache.folders.where('gameId').equals(game.id).toArray()).filter(isLive);
  folders.sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  const folder = folders[0] ?? (await createFolder(cache, game.id, NEW_FOLDER_NAME));
  const note = await createNote(cache, folder.id, `${entry.name} notes`);
  return { gameId: game.id, folderId: folder.id, noteId: note.id, tied: true };
}

/** A failure as the user sees it: its message, else its text. */
export function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  return String(failure);
}
