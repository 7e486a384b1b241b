import type { Page } from 'playwright-core-140';
import { waitFor } from './processes';

/**
 * Adds a game the way a player does, through the workspace's "Add a game"
 * dialog, and answers its id once the workspace has selected it. The main
 * page then hands the game to the host itself.
 */
export async function addGameThroughDialog(main: Page, query: string, choice: string | RegExp, name: string): Promise<string> {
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
