// Steps through the notes workspace that the cloud suites share: adding a
// game, making folders and notes, opening a folder once it has arrived.
import { expect } from 'vitest';
import type { Page } from 'playwright-core';

/** Arrival through the realtime trigger takes well under a second; a busy machine gets room. */
export const ARRIVAL_MS = 30_000;

export const query = (page: Page) => new URL(page.url()).searchParams;

export async function addGame(page: Page, name: string): Promise<void> {
  await page.getByRole('button', { name: 'Add a game' }).first().click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Search games').fill(name);
  await dialog.getByRole('button').filter({ hasText: name }).first().click();
  await dialog.waitFor({ state: 'detached' });
}

export async function newFolder(page: Page, name: string): Promise<void> {
  await page.getByRole('button', { name: 'New folder' }).click();
  await page.getByLabel('Folder name').fill(name);
  await page.getByRole('button', { name: 'Create' }).click();
  await expect.poll(() => query(page).get('f')).not.toBeNull();
}

export async function newNote(page: Page, title: string): Promise<void> {
  const before = query(page).get('n');
  await page.getByRole('button', { name: 'New note' }).first().click();
  await expect.poll(() => query(page).get('n')).not.toBe(before);
  await page.getByLabel('Note title').fill(title);
}

/** Opens a game and one of its folders, once they have arrived. */
export async function openFolder(page: Page, game: string, folder: string): Promise<void> {
  await page
    .getByRole('navigation', { name: 'Games' })
    .getByRole('button', { name: game })
    .click({ timeout: ARRIVAL_MS });
  await page.getByRole('button', { name: folder, exact: true }).click({ timeout: ARRIVAL_MS });
}

export const noteTitles = async (page: Page) =>
  (await page.locator('.ws-note-row .ws-note-title').allTextContents()).sort();

/** Opens a note in a folder shared with the user (whose row also names who shared it), once both have arrived. */
export async function openSharedNote(page: Page, game: string, folder: string, note: string): Promise<void> {
  await page
    .getByRole('navigation', { name: 'Games' })
    .getByRole('button', { name: game })
    .click({ timeout: ARRIVAL_MS });
  await page.locator('.ws-row-main').filter({ hasText: folder }).click({ timeout: ARRIVAL_MS });
  await page.locator('.ws-note-row').filter({ hasText: note }).click({ timeout: ARRIVAL_MS });
  await page.getByLabel('Note content').waitFor({ timeout: ARRIVAL_MS });
}
