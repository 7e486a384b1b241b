import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import { enrollAuthenticator, signedInUser, TEST_PASSWORD, type LocalService } from '../../cloud/tests/service-harness';
import { APP_ORIGIN, startApp, type RunningApp } from './harness/app';
import { signInThroughApp, startCloudApp } from './harness/cloud';
import { startDesktop, type Desktop } from './harness/display';
import { waitFor } from './harness/processes';
import { addCustomGame } from './harness/workspace';

// Accounts in the real app, built with the endpoint and key of a local cloud
// service started for this file: two-step sign-in and sign-out in the main
// window, the overlay window following the same session without a reload,
// and the password reset handed to the system browser.
const PUBLIC_SITE = 'https://tavrel.example';

const overlayMessage = (page: Page, text: string) =>
  page.getByText(text, { exact: true }).waitFor({ state: 'attached' });

async function openAccountMenu(main: Page): Promise<void> {
  await main.getByRole('button', { name: 'Account' }).click();
}

describe('accounts in the desktop app', () => {
  let service: LocalService | undefined;
  let desktop: Desktop | undefined;
  let app: RunningApp | undefined;
  let main: Page;
  let binary: string;

  beforeAll(async () => {
    const cloud = await startCloudApp(PUBLIC_SITE);
    service = cloud.service;
    binary = cloud.binary;
    desktop = await startDesktop();
  }, 900_000);

  afterAll(async () => {
    await app?.stop();
    await desktop?.stop();
    await service?.stop();
  });

  it('signs in with password and code, the overlay follows the session, and signs out', async () => {
    const made = await signedInUser(service!, 'Vesper');
    const { device } = await enrollAuthenticator(made.sb);
    app = await startApp({ desktop, binary });
    main = await app.mainPage();
    const overlay = await app.overlayPage();
    await overlayMessage(overlay, 'Add a game in the main window to start.');

    await signInThroughApp(main, made.email, TEST_PASSWORD);
    await main.waitForURL((url) => url.pathname === '/auth/mfa/');
    await overlayMessage(overlay, 'Finish signing in (2FA) in the main window.');
    await main.getByLabel('6-digit code from your authenticator app').fill(await device.nextCode());
    await main.waitForURL((url) => url.pathname === '/app/');
    await main.getByRole('button', { name: 'Account' }).filter({ hasText: 'Vesper' }).waitFor();

    // A game added to the account's notes shows in the overlay, which never reloaded.
    await addCustomGame(main, 'Keep Raid');
    await overlayMessage(overlay, 'No notes for Keep Raid yet.');

    await openAccountMenu(main);
    await main.getByRole('menuitem', { name: 'Sign out' }).click();
    await main.waitForURL(`${APP_ORIGIN}/`);
    await overlayMessage(overlay, 'Add a game in the main window to start.');
    expect((await made.sb.auth.mfa.listFactors()).data?.totp).toHaveLength(1);
  });

  it('opens the public site’s reset page in the system browser for a forgotten password', async () => {
    // The main window shows the site's start page after signing out.
    await main.goto(`${APP_ORIGIN}/auth/login/`);
    await main.getByRole('link', { name: 'Forgot your password?' }).click({ noWaitAfter: true });
    const asked = await waitFor('the system browser', async () => app!.user.openedLinks()[0]);
    expect(asked).toBe(`${PUBLIC_SITE}/auth/reset/`);
    expect(new URL(main.url()).pathname).toBe('/auth/login/');
  });
});
