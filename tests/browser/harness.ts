// Shared support for real-browser suites: build a test page with Vite, serve
// it on a free loopback port, and drive Debian's Chromium with Playwright.
import { createReadStream } from 'node:fs';
import { mkdtemp, rm, stat } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { chromium, type BrowserContext } from 'playwright-core';
import { build } from 'vite';

export const CHROMIUM_PATH = '/usr/bin/chromium';

/** Flags for headless Chromium running as root on a machine without GPU or network. */
export const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.wasm': 'application/wasm',
};

export interface BuiltPage {
  /** Directory holding the built site. */
  dir: string;
  remove(): Promise<void>;
}

/** Builds the page whose index.html is in `pageDir` into a fresh temp directory. */
export async function buildPage(pageDir: string, define: Record<string, string> = {}): Promise<BuiltPage> {
  const dir = await mkdtemp(join(tmpdir(), 'tavrel-page-'));
  await build({
    root: resolve(pageDir),
    configFile: false,
    logLevel: 'warn',
    envPrefix: 'TAVREL_',
    define,
    build: { outDir: dir, emptyOutDir: true, target: 'chrome102', modulePreload: { polyfill: false } },
  });
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}

export interface StaticServer {
  origin: string;
  close(): Promise<void>;
}

/** Serves a directory on 127.0.0.1 at a port the system picks; paths ending in "/" serve index.html. */
export async function serveDirectory(dir: string): Promise<StaticServer> {
  const root = resolve(dir);
  const server: Server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://host').pathname);
    const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
    const inside = file === root || file.startsWith(root + sep);
    const found = inside && (await stat(file).catch(() => null))?.isFile();
    if (!found) {
      response.writeHead(404).end('Not found');
      return;
    }
    response.writeHead(200, { 'Content-Type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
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

export interface Browser {
  /** One profile: its pages share an origin's storage and broadcast channels, like two app windows. */
  context: BrowserContext;
  close(): Promise<void>;
}

/** Starts headless Chromium on a fresh profile directory, removed on close. */
export async function launchChromium(): Promise<Browser> {
  const profile = await mkdtemp(join(tmpdir(), 'tavrel-chromium-'));
  try {
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM_PATH,
      headless: true,
      args: CHROMIUM_FLAGS,
    });
    return {
      context,
      close: async () => {
        await context.close();
        await rm(profile, { recursive: true, force: true });
      },
    };
  } catch (error) {
    await rm(profile, { recursive: true, force: true });
    throw error;
  }
}

export interface PageSite {
  browser: Browser;
  origin: string;
  close(): Promise<void>;
}

/** Builds a test page, serves it and starts Chromium; close() stops all three, also after a partial start. */
export async function openPageSite(pageDir: string): Promise<PageSite> {
  const cleanups: (() => Promise<void>)[] = [];
  const close = async () => {
    for (const cleanup of cleanups.reverse()) await cleanup().catch(() => {});
  };
  try {
    const page = await buildPage(pageDir);
    cleanups.push(page.remove);
    const server = await serveDirectory(page.dir);
    cleanups.push(server.close);
    const browser = await launchChromium();
    cleanups.push(browser.close);
    return { browser, origin: server.origin, close };
  } catch (error) {
    await close();
    throw error;
  }
}
