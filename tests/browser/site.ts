// The whole web client built as the static site it ships as, served by a
// plain static server, with a fresh browser profile per test.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type Browser, type BrowserContext } from 'playwright-core';
import { build } from 'vite';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { CHROMIUM_FLAGS, CHROMIUM_PATH, serveDirectory } from './harness';

const WEB_ROOT = resolve(import.meta.dirname, '..', '..', 'web');

/** Builds the site with its own Vite configuration into a fresh temp directory. */
export async function buildSite(): Promise<{ dir: string; remove(): Promise<void> }> {
  const dir = await mkdtemp(join(tmpdir(), 'tavrel-site-'));
  await build({
    configFile: resolve(WEB_ROOT, 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir: dir, emptyOutDir: true, chunkSizeWarningLimit: 4096 },
  });
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}

export interface Site {
  origin: string;
  /** A fresh profile: its own IndexedDB and local storage, like a new visitor. */
  newVisitor(options?: { width?: number; height?: number }): Promise<BrowserContext>;
  close(): Promise<void>;
}

/** Builds and serves the site and starts Chromium; close() stops all three, also after a partial start. */
export async function openSite(): Promise<Site> {
  const cleanups: (() => Promise<void>)[] = [];
  const close = async () => {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => {});
  };
  try {
    const built = await buildSite();
    cleanups.push(built.remove);
    const server = await serveDirectory(built.dir);
    cleanups.push(server.close);
    const browser: Browser = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_FLAGS });
    cleanups.push(() => browser.close());
    return {
      origin: server.origin,
      newVisitor: ({ width = 1280, height = 800 } = {}) => browser.newContext({ viewport: { width, height } }),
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

/** One site for the calling test file: built before its tests, closed after them. */
export function useSite(): SiteSuite {
  let site: Site | undefined;
  const contexts: BrowserContext[] = [];
  beforeAll(async () => {
    site = await openSite();
  }, 180_000);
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
    get origin() {
      return started().origin;
    },
    async newVisitor(options) {
      const context = await started().newVisitor(options);
      contexts.push(context);
      return context;
    },
  };
}
