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

/** What to write into the guest cache: one game, its folders, and notes in the first folder. */
export interface GuestLibrary {
  game: string;
  folders: { name: string; icon?: string | null }[];
  notes: { title: string; body?: string }[];
}

/**
 * Writes a guest library straight into the local cache, in one transaction;
 * answers the ids of the game, its first folder and that folder's first note.
 */
export async function seedGuestLibrary(page: Page, library: GuestLibrary): Promise<Seeded> {
  return page.evaluate(async ({ game, folders, notes }) => {
    const now = Date.now();
    const flags = { createdAt: now, updatedAt: now, deletedAt: null, dirty: 1, synced: 0 };
    const gameId = crypto.randomUUID();
    const folderIds = folders.map(() => crypto.randomUUID());
    const noteIds = notes.map(() => crypto.randomUUID());
    const db = await new Promise<IDBDatabase>((resolve, reject) => {
      const open = indexedDB.open('tavrel-guest');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const write = db.transaction(['games', 'folders', 'notes'], 'readwrite');
    write.objectStore('games').put({
      id: gameId,
      slug: null,
      name: game,
      color: '#38bdf8',
      sortOrder: 1,
      pinned: false,
      viaShare: 0,
      ...flags,
    });
    folders.forEach((folder, index) =>
      write.objectStore('folders').put({
        id: folderIds[index],
        gameId,
        name: folder.name,
        icon: folder.icon ?? null,
        color: null,
        sortOrder: index + 1,
        version: 1,
        role: 'admin',
        ownerId: null,
        ...flags,
      }),
    );
    notes.forEach((note, index) =>
      write.objectStore('notes').put({
        id: noteIds[index],
        folderId: folderIds[0],
        title: note.title,
        icon: null,
        body: note.body ?? '',
        sortOrder: index + 1,
        version: 1,
        ...flags,
      }),
    );
    await new Promise<void>((resolve, reject) => {
      write.oncomplete = () => resolve();
      write.onerror = () => reject(write.error);
    });
    db.close();
    return { gameId, folderId: folderIds[0]!, noteId: noteIds[0]! };
  }, library);
}

/** Writes a guest game with one folder and one note straight into the local cache. */
export function seedGuestNote(page: Page, names: { game: string; folder: string; note: string }): Promise<Seeded> {
  return seedGuestLibrary(page, {
    game: names.game,
    folders: [{ name: names.folder }],
    notes: [{ title: names.note }],
  });
}

/** True once the page has opened the guest cache with its schema. */
export async function cacheReady(page: Page): Promise<true | undefined> {
  const databases = await page.evaluate(() => indexedDB.databases());
  return databases.some((database) => database.name === 'tavrel-guest' && (database.version ?? 0) > 1)
    ? true
    : undefined;
}
