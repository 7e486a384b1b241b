// The whole web client built as the static site it ships as, served by a
// plain static server, with a fresh browser profile per test.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type Browser, type BrowserContext } from 'playwright-core';
import { build } from 'vite';
import { afterAll, afterEach, beforeAll } from 'vitest';
import type { HostStandIn, installHostStandIn } from '../../web/data/hostStandIn';
import {
  BROWSER_STEP_TIMEOUT_MS,
  CHROMIUM_FLAGS,
  CHROMIUM_PATH,
  serveDirectory,
  throwOnDuplicateKeys,
  watchDuplicateKeys,
} from './harness';

const WEB_ROOT = resolve(import.meta.dirname, '..', '..', 'web');

export interface SiteOptions {
  /** Build settings, e.g. { TAVREL_CLOUD_URL: ... }; none (a guest-only site) by default. */
  settings?: Record<string, string>;
}

/** Builds the site with its own Vite configuration into a fresh temp directory. */
export async function buildSite({ settings = {} }: SiteOptions = {}): Promise<{
  dir: string;
  remove(): Promise<void>;
}> {
  const dir = await mkdtemp(join(tmpdir(), 'tavrel-site-'));
  const define = Object.fromEntries(
    Object.entries(settings).map(([name, value]) => [`import.meta.env.${name}`, JSON.stringify(value)]),
  );
  await build({
    configFile: resolve(WEB_ROOT, 'vite.config.ts'),
    logLevel: 'warn',
    define,
    build: { outDir: dir, emptyOutDir: true, chunkSizeWarningLimit: 4096 },
  });
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}

let standInBundle: Promise<string> | undefined;

/** The shared stand-in for the shell's internals (web/data/hostStandIn.ts), built once as a classic script. */
function hostStandInBundle(): Promise<string> {
  standInBundle ??= build({
    configFile: false,
    logLevel: 'warn',
    build: {
      write: false,
      minify: false,
      lib: { entry: resolve(WEB_ROOT, 'data', 'hostStandIn.ts'), formats: ['iife'], name: 'TavrelHostStandIn' },
    },
  }).then((built) => ([built].flat() as { output: { code?: string }[] }[])[0].output[0].code ?? '');
  return standInBundle;
}

/**
 * A script for `addInitScript` that puts the shared stand-in in place before
 * the page's own scripts: `setup` runs in the page with the installer and
 * `arg`; the stand-in it returns is kept on `window.hostStandIn`.
 */
export async function hostStandInScript<A>(
  setup: (install: typeof installHostStandIn, arg: A) => HostStandIn,
  arg: A,
): Promise<{ content: string }> {
  const installer = `(${setup.toString()})(TavrelHostStandIn.installHostStandIn, ${JSON.stringify(arg)})`;
  return { content: `${await hostStandInBundle()}\nwindow.hostStandIn = ${installer};` };
}

export interface Site {
  origin: string;
  /** A fresh profile: its own IndexedDB and local storage, like a new visitor. */
  newVisitor(options?: { width?: number; height?: number }): Promise<BrowserContext>;
  close(): Promise<void>;
}

/** Builds and serves the site and starts Chromium; close() stops all three, also after a partial start. */
export async function openSite(options: SiteOptions = {}): Promise<Site> {
  const cleanups: (() => Promise<void>)[] = [];
  const duplicateKeys: string[] = [];
  const close = async () => {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => {});
    throwOnDuplicateKeys(duplicateKeys);
  };
  try {
    const built = await buildSite(options);
    cleanups.push(built.remove);
    const server = await serveDirectory(built.dir);
    cleanups.push(server.close);
    const browser: Browser = await chromium.launch({
      executablePath: CHROMIUM_PATH,
      headless: true,
      args: CHROMIUM_FLAGS,
    });
    cleanups.push(() => browser.close());
    return {
      origin: server.origin,
      newVisitor: async ({ width = 1280, height = 800 } = {}) => {
        const context = await browser.newContext({ viewport: { width, height } });
        context.setDefaultTimeout(BROWSER_STEP_TIMEOUT_MS);
        watchDuplicateKeys(context, duplicateKeys);
        return context;
      },
      close,
    };
  } catch (error) {
    await close();
    throw error;
  }
}

export interface SiteSuite {
  /** The origin the site is served from (once the suite has started). */
  readonly origin: string;
  /** A new visitor's profile, closed after the test. */
  newVisitor(options?: { width?: number; height?: number }): Promise<BrowserContext>;
}

/**
 * One running thing for the calling test file, opened before its tests and
 * closed after them, with the visitor profiles of each test closed after it.
 */
export function useSuite<T extends Site>(
  open: () => Promise<T>,
): { started(): T; newVisitor: SiteSuite['newVisitor'] } {
  let site: T | undefined;
  const contexts: BrowserContext[] = [];
  beforeAll(async () => {
    site = await open();
  }, 300_000);
  afterAll(async () => {
    await site?.close();
  });
  afterEach(async () => {
    for (const context of contexts.splice(0)) await context.close().catch(() => {});
  });
  const started = () => {
    if (!site) throw new Error('the site is not up yet');
    return site;
  };
  return {
    started,
    async newVisitor(options) {
      const context = await started().newVisitor(options);
      contexts.push(context);
      return context;
    },
  };
}

/** One site for the calling test file: built before its tests, closed after them. */
export function useSite(): SiteSuite {
  const suite = useSuite(() => openSite());
  return {
    get origin() {
      return suite.started().origin;
    },
    newVisitor: suite.newVisitor,
  };
}
