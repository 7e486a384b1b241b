import type { Page } from 'playwright-core-140';
import { waitFor } from './processes';

/**
 * Adds a game the way a player does, through the workspace's "Add a game"
 * dialog, and answers its id once the workspace has selected it. The main
 * page then hands the game to the host itself.
 */
export async function addGameThroughDialog(
  main: Page,
  query: string,
  choice: string | RegExp,
  name: string,
): Promise<string> {
  const dialog = main.getByRole('dialog');
  await main.getByRole('button', { name: 'Add a game' }).first().click();
  await dialog.getByLabel('Search games').fill(query);
  await dialog.getByRole('button', { name: choice, exact: typeof choice === 'string' }).click();
  await dialog.waitFor({ state: 'detached' });
  await main.getByRole('heading', { name, exact: true }).waitFor();
  return waitFor(`${name} in the address`, async () => new URL(main.url()).searchParams.get('g') ?? undefined);
}

/** Adds a game the catalogue does not know, through the dialog's custom row. */
export function addCustomGame(main: Page, name: string): Promise<string> {
  return addGameThroughDialog(main, name, new RegExp(`^Add “${name}”`), name);
}

/** What a new player writes first: a catalogue game, a folder in it and a note in that. */
export interface FirstNote {
  game: string;
  folder: string;
  text: string;
}

/** Writes the first note the way a player does, in an empty workspace. */
export async function writeFirstNote(main: Page, note: FirstNote): Promise<void> {
  await main.getByRole('button', { name: 'Add a game' }).first().click();
  const dialog = main.getByRole('dialog');
  await dialog.getByLabel('Search games').fill(note.game);
  await dialog.getByRole('button').filter({ hasText: note.game }).first().click();
  await main.getByRole('button', { name: 'New folder' }).click();
  await main.getByLabel('Folder name').fill(note.folder);
  await main.getByRole('button', { name: 'Create' }).click();
  await main.getByRole('button', { name: 'New note' }).first().click();
  await main.locator('.tavrel-prose').click();
  await main.keyboard.type(note.text);
  await main.locator('.ws-note-line', { hasText: note.text }).waitFor();
}

/** Finds that note again after a new start (which comes back to the last game) and opens it. */
export async function openFirstNoteAgain(main: Page, note: FirstNote): Promise<void> {
  await main.getByRole('heading', { name: note.game }).waitFor();
  await main.getByRole('button', { name: note.folder, exact: true }).click();
  await main.locator('.ws-note-row', { hasText: note.text }).click();
  await main.locator('.tavrel-prose', { hasText: note.text }).waitFor();
}

export interface Seeded {
  gameId: string;
  folderId: string;
  noteId: string;
}

/** Writes a guest game with one folder and one note straight into the local cache. */
export async function seedGuestNote(
  page: Page,
  names: { game: string; folder: string; note: string },
): Promise<Seeded> {
  return page.evaluate(async ({ game, folder, note }) => {
    const now = Date.now();
    const ids: Seeded = { gameId: crypto.randomUUID(), folderId: crypto.randomUUID(), noteId: crypto.randomUUID() };
    const flags = { createdAt: now, updatedAt: now, deletedAt: null, dirty: 1, synced: 0 };
    const db = await new Promise<IDBDatabase>((resolve, reject) => {
      const open = indexedDB.open('tavrel-guest');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const write = db.transaction(['games', 'folders', 'notes'], 'readwrite');
    write.objectStore('games').put({
      id: ids.gameId,
      slug: null,
      name: game,
      color: '#38bdf8',
      sortOrder: 1,
      pinned: false,
      viaShare: 0,
      ...flags,
    });
    write.objectStore('folders').put({
      id: ids.folderId,
      gameId: ids.gameId,
      name: folder,
      icon: null,
      color: null,
      sortOrder: 1,
      version: 1,
      role: 'admin',
      ownerId: null,
      ...flags,
    });
    write.objectStore('notes').put({
      id: ids.noteId,
      folderId: ids.folderId,
      title: note,
      icon: null,
      body: '',
      sortOrder: 1,
      version: 1,
      ...flags,
    });
    await new Promise<void>((resolve, reject) => {
      write.oncomplete = () => resolve();
      write.onerror = () => reject(write.error);
    });
    db.close();
    return ids;
  }, names);
}

/** True once the page has opened the guest cache with its schema. */
export async function cacheReady(page: Page): Promise<true | undefined> {
  const databases = await page.evaluate(() => indexedDB.databases());
  return databases.some((database) => database.name === 'tavrel-guest' && (database.version ?? 0) > 1)
    ? true
    : undefined;
}
