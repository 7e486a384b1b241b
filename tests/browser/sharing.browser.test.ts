import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { client, newAddress } from '../../cloud/tests/service-harness';
import { useCloudSite } from './cloudSite';
import { ARRIVAL_MS, addGame, newFolder, newNote, noteTitles, query } from './workspaceSteps';

// Two people against the local cloud service: an admin shares a folder by
// link, a newcomer signs up through it, gets demoted and then removed.
const cloud = useCloudSite();
const JOURNEY_MS = 300_000;
const PASSWORD = 'abcdefg1';

async function openMembers(page: Page, folder: string): Promise<void> {
  await page.getByRole('button', { name: `Settings for ${folder}` }).click();
  await page.getByRole('tab', { name: 'Members & sharing' }).click();
  await page.getByText('Members', { exact: true }).waitFor();
}

async function closeDrawer(page: Page): Promise<void> {
  await page.keyboard.press('Escape');
  await page.getByRole('tab', { name: 'Members & sharing' }).waitFor({ state: 'detached' });
}

/** Creates an invite link from the open members panel and returns it. */
async function createLink(page: Page, uses: string): Promise<string> {
  await page.getByLabel('Uses').selectOption({ label: uses });
  await page.getByRole('button', { name: 'Create link' }).click();
  const field = page.getByLabel('Invite link', { exact: true });
  await field.waitFor();
  return field.inputValue();
}

const card = (page: Page, title: string) => page.getByRole('heading', { name: title, exact: true });

describe('sharing a folder by link', () => {
  it(
    'brings a new user through sign-up into the folder, demotes them to read-only, removes them; one-use and revoked links refuse',
    async () => {
      const owner = await cloud.createUser({ name: 'Ash' });
      const admin = await cloud.openDevice(owner);
      await addGame(admin.page, 'Valorant');
      await newFolder(admin.page, 'Raid prep');
      await newNote(admin.page, 'Boss route');
      await admin.page.getByText('Synced', { exact: true }).waitFor({ timeout: ARRIVAL_MS });
      await openMembers(admin.page, 'Raid prep');
      const link = await createLink(admin.page, '1 use');
      expect(new URL(link).origin).toBe(cloud.origin);
      expect(new URL(link).pathname).toBe('/app/join/');
      await closeDrawer(admin.page);

      // The newcomer opens the link signed out, signs up and confirms from the mail.
      const newcomer = await cloud.newVisitor();
      const page = await newcomer.newPage();
      await page.goto(link);
      await card(page, 'You’ve been invited to a folder').waitFor();
      expect(new URL(page.url()).hash).toBe('');
      await page.getByRole('link', { name: 'Create free account' }).click();
      const email = newAddress('blair');
      await page.getByLabel('Display name').fill('Blair');
      await page.getByLabel('Email').fill(email);
      await page.getByLabel('Password').fill(PASSWORD);
      await page.getByRole('button', { name: 'Create account' }).click();
      await page.getByRole('heading', { name: 'Check your inbox' }).waitFor();
      await page.goto(await cloud.mailLink(email, 'signup'));
      await card(page, 'Join “Raid prep”').waitFor({ timeout: ARRIVAL_MS });
      await page.getByText('A folder in Valorant with 1 member. You’ll be able to view and edit notes.').waitFor();
      await page.getByRole('button', { name: 'Join folder' }).click();
      await page.waitForURL((url) => url.pathname === '/app/' && url.searchParams.get('f') !== null);
      await expect.poll(() => noteTitles(page), { timeout: ARRIVAL_MS }).toEqual(['Boss route']);
      const folderId = query(page).get('f')!;

      // The link had one use: a second account is refused.
      const late = await cloud.openDevice(await cloud.createUser({ name: 'Cato' }));
      await late.page.goto(link);
      await card(late.page, 'This invite doesn’t work anymore').waitFor();

      // The newcomer sees the members with their roles, can leave, and manages nothing.
      await openMembers(page, 'Raid prep');
      await page.getByText('Blair (you)').waitFor();
      await page.getByRole('button', { name: 'Leave folder…' }).waitFor();
      expect(await page.getByRole('button', { name: 'Create link' }).count()).toBe(0);
      expect(await page.getByRole('combobox').count()).toBe(0);
      await closeDrawer(page);

      // Demoted to viewer: the open note turns read-only without a reload.
      await page.locator('.ws-note-row').filter({ hasText: 'Boss route' }).click();
      await page.getByLabel('Note title').waitFor();
      expect(await page.getByLabel('Note title').isEditable()).toBe(true);
      await openMembers(admin.page, 'Raid prep');
      await admin.page.getByText('Ash (you)').waitFor();
      await admin.page.getByText('Owner', { exact: true }).waitFor();
      expect(await admin.page.getByLabel('Role for Ash').count()).toBe(0);
      expect(await admin.page.getByRole('button', { name: 'Leave folder…' }).count()).toBe(0);
      await admin.page.getByLabel('Role for Blair').selectOption({ label: 'Viewer' });
      await expect.poll(() => page.getByLabel('Note title').isEditable(), { timeout: ARRIVAL_MS }).toBe(false);
      await page.getByText(/View only/).waitFor();

      // Removed: the folder leaves the workspace and the service gives no row of it.
      await page.getByRole('button', { name: 'Raid prep Shared with you', exact: true }).waitFor({ state: 'attached' });
      await admin.page.getByRole('button', { name: 'Remove Blair' }).click();
      // A folder shared with the user is named with its "Shared with you" mark.
      await page
        .getByRole('button', { name: 'Raid prep Shared with you', exact: true })
        .waitFor({ state: 'detached', timeout: ARRIVAL_MS });
      const api = client(cloud.service);
      expect((await api.auth.signInWithPassword({ email, password: PASSWORD })).error).toBeNull();
      expect((await api.from('folders').select('id').eq('id', folderId)).data).toEqual([]);
      expect((await api.from('notes').select('id').eq('folder_id', folderId)).data).toEqual([]);
      expect((await api.from('folder_members').select('user_id').eq('folder_id', folderId)).data).toEqual([]);

      // "Revoke" ends a link.
      const revoked = await createLink(admin.page, 'No limit');
      await admin.page.getByText('Active links', { exact: true }).waitFor();
      await admin.page.getByRole('button', { name: 'Revoke' }).click();
      await admin.page.getByRole('button', { name: 'Revoke' }).waitFor({ state: 'detached' });
      await late.page.goto(revoked);
      await card(late.page, 'This invite doesn’t work anymore').waitFor();

      // Once the kept token is dropped, a link with 15 hex digits counts as incomplete.
      await late.page.getByRole('button', { name: 'Go to my notes' }).click();
      await late.page.waitForURL((url) => url.pathname === '/app/');
      await late.page.goto(`${cloud.origin}/app/join/#t=${'a'.repeat(15)}`);
      await late.page.getByText('This invite link is incomplete. Ask your teammate to send it again.').waitFor();
    },
    JOURNEY_MS,
  );
});
