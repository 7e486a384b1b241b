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
