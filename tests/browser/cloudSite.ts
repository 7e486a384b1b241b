// The site built with a cloud endpoint and key, against the local cloud
// service started for the calling test file: for the suites of accounts,
// sync, live notes and sharing. Users are made through the service's API for
// set-up, and through the pages where the pages are under test.
import { randomBytes } from 'node:crypto';
import { createServer } from 'node:net';
import type { SupabaseClient } from '@supabase/supabase-js';
import type { BrowserContext, Page } from 'playwright-core';
import {
  Authenticator,
  enrollAuthenticator,
  mailedLink,
  signedInUser,
  startLocalService,
  TEST_PASSWORD,
  type LocalService,
} from '../../cloud/tests/service-harness';
import { openSite, useSuite, type Site } from './site';

export interface CloudSite extends Site {
  readonly service: LocalService;
}

export interface CloudUser {
  id: string;
  email: string;
  password: string;
  displayName: string;
  /** The user's own signed-in client (at aal2 when a second factor was turned on). */
  api: SupabaseClient;
  /** The authenticator app, when the account has a second factor. */
  authenticator: Authenticator | null;
}

export interface NewUser {
  /** Display name, also the start of the address. */
  name?: string;
  /** False leaves the address unconfirmed (and the user signed out). */
  confirmed?: boolean;
  /** Turns on two-factor sign-in with an authenticator. */
  secondFactor?: boolean;
  /** The authenticator's name ("Phone" by default). */
  factorName?: string;
}

export interface CloudSuite {
  /** The site's origin, which the service's mail links may lead to. */
  readonly origin: string;
  readonly service: LocalService;
  /** A new visitor's profile, closed after the test. */
  newVisitor: Site['newVisitor'];
  /** A new account made through the service's API. */
  createUser(options?: NewUser): Promise<CloudUser>;
  /** The link of the `count`-th mail of `kind` to `email`, waiting for it to arrive. */
  mailLink(email: string, kind: 'signup' | 'recovery', count?: number): Promise<string>;
  /** Fills and sends the sign-in page (with `next` when given); the caller waits for where it leads. */
  signInThroughPage(page: Page, user: Pick<CloudUser, 'email' | 'password'>, next?: string): Promise<void>;
  /** Types the authenticator's next code into the second-factor page, which submits it by itself. */
  enterSecondFactor(page: Page, user: CloudUser): Promise<void>;
  /** Signs `user` in through the pages (both steps) and waits on the workspace. */
  openSignedIn(page: Page, user: CloudUser): Promise<void>;
  /** A new browser profile with `user` signed in on the workspace: one device. */
  openDevice(user: CloudUser): Promise<Device>;
}

export interface Device {
  context: BrowserContext;
  page: Page;
}

/** The workspace's account button, once it shows `name`. */
export function accountButton(page: Page, name: string) {
  return page.getByRole('button', { name: 'Account' }).filter({ hasText: name });
}

/** Fills and sends the site's sign-in page (with `next` when given); the caller waits for where it leads. */
export async function signInOnSite(
  page: Page,
  origin: string,
  user: Pick<CloudUser, 'email' | 'password'>,
  next?: string,
): Promise<void> {
  const query = next === undefined ? '' : `?next=${encodeURIComponent(next)}`;
  await page.goto(`${origin}/auth/login/${query}`);
  await page.getByLabel('Email').fill(user.email);
  await page.getByLabel('Password').fill(user.password);
  await page.getByRole('button', { name: 'Sign in' }).click();
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

/**
 * Starts the service and builds the site with its endpoint and key side by
 * side (the port and key are chosen first); close() stops everything started,
 * also after a partial start.
 */
export async function openCloudSite(env: Record<string, string> = {}): Promise<CloudSite> {
  const port = await freePort();
  const publishableKey = `sb_publishable_${randomBytes(24).toString('base64url').slice(0, 31)}`;
  const settings = { TAVREL_CLOUD_URL: `http://127.0.0.1:${port}`, TAVREL_CLOUD_KEY: publishableKey };
  const [service, site] = await Promise.allSettled([
    startLocalService({ ...env, TAVREL_LOCAL_PUBLISHABLE_KEY: publishableKey }, port),
    openSite({ settings }),
  ]);
  if (service.status === 'rejected' || site.status === 'rejected') {
    if (service.status === 'fulfilled') await service.value.stop();
    if (site.status === 'fulfilled') await site.value.close();
    throw service.status === 'rejected' ? service.reason : (site as PromiseRejectedResult).reason;
  }
  return {
    ...site.value,
    service: service.value,
    async close() {
      await site.value.close();
      await service.value.stop();
    },
  };
}

/** One cloud site for the calling test file: up before its tests, stopped after them. */
export function useCloudSite(env: Record<string, string> = {}): CloudSuite {
  const suite = useSuite(() => openCloudSite(env));
  const service = () => suite.started().service;
  const cloud: CloudSuite = {
    get origin() {
      return suite.started().origin;
    },
    get service() {
      return service();
    },
    newVisitor: suite.newVisitor,
    async createUser({ name = 'Player', confirmed = true, secondFactor = false, factorName } = {}) {
      const made = await signedInUser(service(), name, {
        confirmed,
        emailRedirectTo: `${cloud.origin}/auth/callback/`,
      });
      const authenticator = secondFactor ? (await enrollAuthenticator(made.sb, factorName)).device : null;
      return {
        id: made.id,
        email: made.email,
        password: TEST_PASSWORD,
        displayName: name,
        api: made.sb,
        authenticator,
      };
    },
    mailLink: (email, kind, count) => mailedLink(service(), email, kind, count),
    signInThroughPage: (page, user, next) => signInOnSite(page, cloud.origin, user, next),
    async enterSecondFactor(page, user) {
      if (!user.authenticator) throw new Error(`${user.email} has no second factor`);
      await page.getByLabel('6-digit code from your authenticator app').fill(await user.authenticator.nextCode());
    },
    async openSignedIn(page, user) {
      await cloud.signInThroughPage(page, user);
      if (user.authenticator) {
        await page.waitForURL(/\/auth\/mfa\//);
        await cloud.enterSecondFactor(page, user);
      }
      await page.waitForURL((url) => url.pathname === '/app/');
      await accountButton(page, user.displayName).waitFor();
    },
    async openDevice(user) {
      const context = await cloud.newVisitor();
      const page = await context.newPage();
      await cloud.openSignedIn(page, user);
      return { context, page };
    },
  };
  return cloud;
}
