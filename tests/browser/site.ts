// The whole web client built as the static site it ships as, served by a
// plain static server, with a fresh browser profile per test.
import { createReadStream } from 'node:fs';
import { mkdtemp, rm, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { chromium, type Browser, type BrowserContext } from 'playwright-core';
import { build } from 'vite';
import { afterAll, afterEach, beforeAll } from 'vitest';
import { CHROMIUM_FLAGS, CHROMIUM_PATH } from './harness';

const WEB_ROOT = resolve(import.meta.dirname, '..', '..', 'web');

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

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

/**
 * Serves a directory like an ordinary static host: "/x/" serves "/x/index.html",
 * "/x" redirects to "/x/" when that is a directory, anything else unknown gets
 * 404.html with status 404.
 */
export async function serveStatic(dir: string): Promise<{ origin: string; close(): Promise<void> }> {
  const root = resolve(dir);
  const fileAt = async (path: string) => {
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) return null;
    return (await stat(file).catch(() => null))?.isFile() ? file : null;
  };
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://host').pathname);
    const file = await fileAt(path.endsWith('/') ? `${path}index.html` : path);
    if (file) {
      response.writeHead(200, { 'Content-Type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream' });
      createReadStream(file).pipe(response);
      return;
    }
    if (!path.endsWith('/') && (await fileAt(`${path}/index.html`))) {
      response.writeHead(301, { Location: `${path}/` }).end();
      return;
    }
    const notFound = await fileAt('404.html');
    response.writeHead(404, { 'Content-Type': CONTENT_TYPES['.html'] });
    if (notFound) createReadStream(notFound).pipe(response);
    else response.end('Not found');
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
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
    const server = await serveStatic(built.dir);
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
