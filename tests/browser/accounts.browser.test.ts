import { describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { Authenticator, client, newAddress, totpNow } from '../../cloud/tests/service-harness';
import { accountButton, useCloudSite } from './cloudSite';

// Accounts against the local cloud service: the site built with its endpoint
// and key, in headless Chromium. The longer journeys get room for a busy machine.
const cloud = useCloudSite();
const JOURNEY_MS = 240_000;

async function visit(path: string, context?: BrowserContext): Promise<Page> {
  const page = await (context ?? (await cloud.newVisitor())).newPage();
  await page.goto(`${cloud.origin}${path}`);
  return page;
}

const alert = (page: Page) => page.getByRole('alert');

async function openAccountMenu(page: Page, name: string): Promise<void> {
  await accountButton(page, name).click();
}

describe('from sign-up to two-factor sign-in', () => {
  it(
    'signs up, confirms, turns on two-factor authentication and needs the code from then on',
    async () => {
      const context = await cloud.newVisitor();
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: cloud.origin });
      const page = await visit('/auth/signup/', context);
      const email = newAddress('nova');
      await page.getByLabel('Display name').fill('Nova');
      await page.getByLabel('Email').fill(email);
      const create = page.getByRole('button', { name: 'Create account' });
      await page.getByLabel('Password').fill('abcdefgh');
      expect(await create.isDisabled()).toBe(true);
      await page.getByLabel('Password').fill('abcdefg1');
      expect(await create.isEnabled()).toBe(true);
      await create.click();
      await page.getByRole('heading', { name: 'Check your inbox' }).waitFor();
      expect(await page.getByText(`We sent a confirmation link to ${email}.`).count()).toBe(1);

      await page.goto(await cloud.mailLink(email, 'signup'));
      await page.waitForURL((url) => url.pathname === '/app/');
      await accountButton(page, 'Nova').waitFor();
      await openAccountMenu(page, 'Nova');
      expect(await page.getByRole('menu').textContent()).toContain(email);
      await page.getByRole('menuitem', { name: 'Sign out' }).click();
      await page.waitForURL(`${cloud.origin}/`);

      await cloud.signInThroughPage(page, { email, password: 'abcdefg1' });
      await page.waitForURL((url) => url.pathname === '/app/');
      await openAccountMenu(page, 'Nova');
      await page.getByRole('menuitem', { name: 'Settings & security' }).click();
      const security = page.getByRole('region', { name: 'Security' });
      await security.getByText('Off', { exact: true }).waitFor();
      await security.getByRole('button', { name: 'Set up two-factor authentication' }).click();
      await security.getByRole('img', { name: 'QR code for your authenticator app' }).waitFor();
      const secretButton = security.getByRole('button', { name: /^[A-Z2-7]{16,}$/ });
      const secret = (await secretButton.textContent())!.trim();
      const device = new Authenticator(secret);
      await secretButton.click();
      await security.getByText('Copied').waitFor();
      expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(secret);
      // Six digits verify at once.
      await security.getByLabel('6-digit code from your authenticator app').fill(await device.nextCode());
      await security.getByText('On', { exact: true }).waitFor();
      expect(await security.getByText(/^Authenticator \d{4}-\d\d-\d\dT\d\d:\d\d/).count()).toBe(1);
      await security.getByRole('button', { name: 'Add a backup authenticator' }).waitFor();

      await page.goto(`${cloud.origin}/app/`);
      await openAccountMenu(page, 'Nova');
      await page.getByRole('menuitem', { name: 'Sign out' }).click();
      await page.waitForURL(`${cloud.origin}/`);
      await cloud.signInThroughPage(page, { email, password: 'abcdefg1' });
      await page.waitForURL((url) => url.pathname === '/auth/mfa/');
      // The workspace waits on the second-factor page until the code is verified.
      await page.goto(`${cloud.origin}/app/settings/`);
      await page.waitForURL((url) => url.pathname === '/auth/mfa/');
      expect(new URL(page.url()).searchParams.get('next')).toBe('/app/settings/');
      const code = await device.nextCode();
      await page.getByLabel('6-digit code from your authenticator app').fill(`${code.slice(0, 3)} ${code.slice(3)}`);
      await page.waitForURL((url) => url.pathname === '/app/settings/');
      await page.goto(`${cloud.origin}/app/`);
      await accountButton(page, 'Nova').waitFor();

      // The password alone reads nothing of the account through the REST interface.
      const passwordOnly = client(cloud.service);
      expect((await passwordOnly.auth.signInWithPassword({ email, password: 'abcdefg1' })).error).toBeNull();
      expect((await passwordOnly.from('profiles').select('display_name')).data).toEqual([]);
    },
    JOURNEY_MS,
  );
});

describe('sign-in', () => {
  it('says so on a wrong password', async () => {
    const user = await cloud.createUser({ name: 'Wrong' });
    const page = await visit('/');
    await cloud.signInThroughPage(page, { email: user.email, password: 'not the password 1' });
    expect(await alert(page).textContent()).toBe('Wrong email or password.');
    expect(await page.getByLabel('Email').inputValue()).toBe(user.email);
  });

  it('offers the confirmation mail again for an unconfirmed address', async () => {
    const user = await cloud.createUser({ name: 'Unconfirmed', confirmed: false });
    const page = await visit('/');
    await cloud.signInThroughPage(page, user);
    expect(await alert(page).textContent()).toBe('Please confirm your email first — check your inbox.');
    await page.getByRole('button', { name: 'Resend confirmation email' }).click();
    const sent = page.getByRole('button', { name: 'Confirmation email sent. Check your inbox.' });
    await sent.waitFor();
    expect(await sent.isDisabled()).toBe(true);
    expect(new URL(await cloud.mailLink(user.email, 'signup', 2)).searchParams.get('redirect_to')).toBe(
      `${cloud.origin}/auth/callback/`,
    );
  });

  it.each([
    ['//x', '/app/'],
    ['/\\x', '/app/'],
    ['/\t/x', '/app/'],
    ['x', '/app/'],
    ['https://x', '/app/'],
    ['/app/join/', '/app/join/'],
  ])('with next=%j lands on %s', async (next, landing) => {
    const user = await cloud.createUser({ name: 'Returning' });
    const page = await visit('/');
    await cloud.signInThroughPage(page, user, next);
    await page.waitForURL((url) => url.origin === cloud.origin && url.pathname === landing);
  });
});

describe('password reset', () => {
  it(
    'sets a new password from the mailed link in the same browser, and calls the link expired elsewhere',
    async () => {
      const user = await cloud.createUser({ name: 'Forgetful' });
      const context = await cloud.newVisitor();
      const page = await visit('/auth/login/', context);
      await page.getByRole('link', { name: 'Forgot your password?' }).click();
      await page.getByLabel('Email').fill(` ${user.email} `);
      await page.getByRole('button', { name: 'Send reset link' }).click();
      await page
        .getByText(`If an account exists for ${user.email}, a reset link is on its way. Open it on this device.`)
        .waitFor();
      await page.goto(await cloud.mailLink(user.email, 'recovery'));
      await page.getByLabel('New password', { exact: true }).waitFor();
      await page.getByLabel('New password', { exact: true }).fill('short1');
      await page.getByRole('button', { name: 'Save password' }).click();
      expect(await alert(page).textContent()).toBe('Use at least 8 characters.');
      await page.getByLabel('New password', { exact: true }).fill('a new pass 2');
      await page.getByRole('button', { name: 'Save password' }).click();
      await page.waitForURL((url) => url.pathname === '/app/');
      expect(
        (await client(cloud.service).auth.signInWithPassword({ email: user.email, password: 'a new pass 2' })).error,
      ).toBeNull();

      // A second link, opened in a browser that did not ask for it.
      await page.goto(`${cloud.origin}/auth/reset/`);
      await page.getByLabel('Email').fill(user.email);
      await page.getByRole('button', { name: 'Send reset link' }).click();
      const elsewhere = await visit('/');
      await elsewhere.goto(await cloud.mailLink(user.email, 'recovery', 2));
      await elsewhere.getByRole('heading', { name: 'Link expired' }).waitFor();
      await elsewhere.getByRole('link', { name: 'Send a new link' }).waitFor();
    },
    JOURNEY_MS,
  );
});

describe('confirmation links', () => {
  it('explains a spent link on the callback page', async () => {
    const user = await cloud.createUser({ name: 'Twice' });
    const page = await visit('/');
    await page.goto(await cloud.mailLink(user.email, 'signup'));
    await page
      .getByText('Email link is invalid or has expired. If you just confirmed your email, it’s done.', { exact: false })
      .waitFor();
    await page.getByRole('link', { name: 'Go to sign in' }).waitFor();
  });
});

describe('settings, signed in', () => {
  it(
    'saves the display name within its rules',
    async () => {
      const user = await cloud.createUser({ name: 'Renamer' });
      const page = await visit('/');
      await cloud.openSignedIn(page, user);
      await page.goto(`${cloud.origin}/app/settings/`);
      const account = page.getByRole('region', { name: 'Account' });
      expect(await account.getByLabel('Email').inputValue()).toBe(user.email);
      const name = account.getByLabel('Display name');
      await expect.poll(() => name.inputValue()).toBe('Renamer');
      await name.fill('   ');
      await account.getByRole('button', { name: 'Save' }).click();
      expect(await account.getByRole('alert').textContent()).toBe('Display name can’t be empty.');
      await name.fill('Sable of the Long Night Watch, Fortieth');
      await account.getByRole('button', { name: 'Save' }).click();
      await account.getByText('Saved').waitFor();
      const stored = await user.api.from('profiles').select('display_name').eq('id', user.id).single();
      expect(stored.data?.display_name).toBe('Sable of the Long Night Watch, F');
    },
    JOURNEY_MS,
  );

  it(
    'adds a backup authenticator and removes both, asking first',
    async () => {
      // The first authenticator has the name the page would give one this minute.
      const minuteName = `Authenticator ${new Date().toISOString().slice(0, 16)}`;
      const user = await cloud.createUser({ name: 'Careful', secondFactor: true, factorName: minuteName });
      const page = await visit('/');
      await cloud.openSignedIn(page, user);
      await page.goto(`${cloud.origin}/app/settings/`);
      const security = page.getByRole('region', { name: 'Security' });
      await security.getByText(minuteName).waitFor();
      // Starting twice leaves one pending authenticator; cancelling removes it.
      await security.getByRole('button', { name: 'Add a backup authenticator' }).click();
      await security.getByRole('button', { name: 'Cancel' }).click();
      await security.getByRole('button', { name: 'Add a backup authenticator' }).click();
      const secret = (await security.getByRole('button', { name: /^[A-Z2-7]{16,}$/ }).textContent())!.trim();
      expect((await user.api.auth.mfa.listFactors()).data?.all).toHaveLength(2);
      await security.getByLabel('6-digit code from your authenticator app').fill(totpNow(secret));
      await security.getByRole('button', { name: 'Remove' }).nth(1).waitFor();
      const names = (await user.api.auth.mfa.listFactors()).data?.totp.map((factor) => factor.friendly_name);
      expect(new Set(names).size).toBe(2);

      const questions: string[] = [];
      page.on('dialog', (dialog) => {
        questions.push(dialog.message());
        void dialog.accept();
      });
      await security.getByRole('button', { name: 'Remove' }).first().click();
      await page.waitForFunction(() => document.querySelectorAll('.settings-factor').length === 1);
      await security.getByRole('button', { name: 'Remove' }).click();
      await security.getByText('Off', { exact: true }).waitFor();
      expect(questions).toEqual([
        'Remove this authenticator?',
        'Turn off two-factor authentication? Your account will be protected by your password only.',
      ]);
      await security.getByRole('button', { name: 'Set up two-factor authentication' }).waitFor();
    },
    JOURNEY_MS,
  );
});
