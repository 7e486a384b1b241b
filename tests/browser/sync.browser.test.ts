import { describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { useCloudSite, type CloudUser } from './cloudSite';

// One account on two devices (two browser profiles) against the local cloud
// service: what one makes, online or offline, reaches the other.
const cloud = useCloudSite();
const JOURNEY_MS = 240_000;
/** Arrival through the realtime trigger takes well under a second; a busy machine gets room. */
const ARRIVAL_MS = 30_000;

interface Device {
  context: BrowserContext;
  page: Page;
}

async function signedInDevice(user: CloudUser): Promise<Device> {
  const context = await cloud.newVisitor();
  const page = await context.newPage();
  await cloud.openSignedIn(page, user);
  return { context, page };
}

const query = (page: Page) => new URL(page.url()).searchParams;

async function addGame(page: Page, name: string): Promise<void> {
  await page.getByRole('button', { name: 'Add a game' }).first().click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Search games').fill(name);
  await dialog.getByRole('button').filter({ hasText: name }).first().click();
  await dialog.waitFor({ state: 'detached' });
}

async function newFolder(page: Page, name: string): Promise<void> {
  await page.getByRole('button', { name: 'New folder' }).click();
  await page.getByLabel('Folder name').fill(name);
  await page.getByRole('button', { name: 'Create' }).click();
  await expect.poll(() => query(page).get('f')).not.toBeNull();
}

async function newNote(page: Page, title: string): Promise<void> {
  const before = query(page).get('n');
  await page.getByRole('button', { name: 'New note' }).first().click();
  await expect.poll(() => query(page).get('n')).not.toBe(before);
  await page.getByLabel('Note title').fill(title);
}

/** Opens a game and one of its folders, once they have arrived. */
async function openFolder(page: Page, game: string, folder: string): Promise<void> {
  await page
    .getByRole('navigation', { name: 'Games' })
    .getByRole('button', { name: game })
    .click({ timeout: ARRIVAL_MS });
  await page.getByRole('button', { name: folder, exact: true }).click({ timeout: ARRIVAL_MS });
}

const noteTitles = async (page: Page) => (await page.locator('.ws-note-row .ws-note-title').allTextContents()).sort();
const footer = (page: Page, text: string) => page.getByText(text, { exact: true });

describe('one account on two devices', () => {
  it(
    'brings games, folders and notes across, also those made offline on both, and ends "Synced" on both',
    async () => {
      const user = await cloud.createUser({ name: 'Nova' });
      const one = await signedInDevice(user);
      const two = await signedInDevice(user);

      await addGame(one.page, 'Valorant');
      await newFolder(one.page, 'Raid prep');
      await newNote(one.page, 'Boss route');
      await openFolder(two.page, 'Valorant', 'Raid prep');
      await expect.poll(() => noteTitles(two.page), { timeout: ARRIVAL_MS }).toEqual(['Boss route']);

      for (const device of [one, two]) await device.context.setOffline(true);
      await footer(one.page, 'Offline').waitFor();
      await newNote(one.page, 'Written offline on one');
      await addGame(one.page, 'Homebrew Quest');
      await newFolder(one.page, 'Lore');
      await newNote(one.page, 'Origins');
      await newNote(two.page, 'Written offline on two');
      for (const device of [one, two]) await device.context.setOffline(false);

      const all = ['Boss route', 'Written offline on one', 'Written offline on two'];
      await expect.poll(() => noteTitles(two.page), { timeout: ARRIVAL_MS }).toEqual(all);
      await openFolder(one.page, 'Valorant', 'Raid prep');
      await expect.poll(() => noteTitles(one.page), { timeout: ARRIVAL_MS }).toEqual(all);
      await openFolder(two.page, 'Homebrew Quest', 'Lore');
      await expect.poll(() => noteTitles(two.page), { timeout: ARRIVAL_MS }).toEqual(['Origins']);
      for (const device of [one, two]) await footer(device.page, 'Synced').waitFor({ timeout: ARRIVAL_MS });
    },
    JOURNEY_MS,
  );
});
