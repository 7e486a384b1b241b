import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import {
  enrollAuthenticator,
  signedInUser,
  startLocalService,
  TEST_PASSWORD,
  type LocalService,
} from '../../cloud/tests/service-harness';
import { APP_ORIGIN, REPO_ROOT, startApp, type RunningApp } from './harness/app';
import { startDesktop, type Desktop } from './harness/display';
import { freePort, waitFor } from './harness/processes';
import { addCustomGame } from './harness/workspace';

// Accounts in the real app, built with the endpoint and key of a local cloud
// service started for this file: two-step sign-in and sign-out in the main
// window, the overlay window following the same session without a reload,
// and the password reset handed to the system browser.
const execFileAsync = promisify(execFile);
const BUILD_DIR = process.env.TAVREL_BUILD_DIR ?? join(REPO_ROOT, 'build');
const CLOUD_TEST_BIN = process.env.TAVREL_CLOUD_TEST_BIN ?? join(BUILD_DIR, 'src', 'shell', 'tavrel_cloud_test');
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

  beforeAll(async () => {
    const port = await freePort();
    const publishableKey = `sb_publishable_${randomBytes(24).toString('base64url').slice(0, 31)}`;
    // The executable carries its endpoint and key, so this run's are built in.
    writeFileSync(
      join(BUILD_DIR, 'cloud-test', 'cloud.env'),
      [
        `TAVREL_CLOUD_URL=http://127.0.0.1:${port}`,
        `TAVREL_CLOUD_KEY=${publishableKey}`,
        `TAVREL_SITE_ORIGIN=${PUBLIC_SITE}`,
        '',
      ].join('\n'),
    );
    const built = execFileAsync('cmake', ['--build', BUILD_DIR, '--target', 'tavrel_cloud_test'], {
      maxBuffer: 64 << 20,
    });
    service = await startLocalService({ TAVREL_LOCAL_PUBLISHABLE_KEY: publishableKey }, port);
    await built;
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
    app = await startApp({ desktop, binary: CLOUD_TEST_BIN });
    main = await app.mainPage();
    const overlay = await app.overlayPage();
    await overlayMessage(overlay, 'Add a game in the main window to start.');

    await openAccountMenu(main);
    await main.getByRole('menuitem', { name: 'Sign in' }).click();
    await main.getByLabel('Email').fill(made.email);
    await main.getByLabel('Password').fill(TEST_PASSWORD);
    await main.getByRole('button', { name: 'Sign in' }).click();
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
