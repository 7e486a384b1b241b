// Shared support for real-browser suites: build a test page with Vite, serve
// it on a free loopback port, and drive Debian's Chromium with Playwright.
import { createReadStream } from 'node:fs';
import { mkdtemp, rm, stat } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { chromium, type BrowserContext } from 'playwright-core';
import { build, type PluginOption } from 'vite';
import react from '@vitejs/plugin-react';

export const CHROMIUM_PATH = '/usr/bin/chromium';
/** Playwright's waits (a URL, an element) on a machine shared with other work. */
export const BROWSER_STEP_TIMEOUT_MS = 45_000;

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

export interface BuildOptions {
  /** Compile-time replacements, e.g. build settings under import.meta.env. */
  define?: Record<string, string>;
  /** Vite plugins; React's by default so pages may mount views. */
  plugins?: PluginOption[];
}

/** Builds the page whose index.html is in `pageDir` into a fresh temp directory. */
export async function buildPage(pageDir: string, options: BuildOptions = {}): Promise<BuiltPage> {
  const dir = await mkdtemp(join(tmpdir(), 'tavrel-page-'));
  await build({
    root: resolve(pageDir),
    configFile: false,
    logLevel: 'warn',
    envPrefix: 'TAVREL_',
    plugins: options.plugins ?? [react()],
    define: options.define ?? {},
    // The desktop shell's engine is Chromium 102.
    build: { outDir: dir, emptyOutDir: true, target: 'chrome102', modulePreload: { polyfill: false } },
  });
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}

export interface StaticServer {
  origin: string;
  close(): Promise<void>;
}

/**
 * Serves a directory on 127.0.0.1 at a port the system picks, like an ordinary
 * static host: "/x/" serves "/x/index.html", "/x" redirects to "/x/" when that
 * is a directory, anything else unknown gets 404.html (when there is one) with
 * status 404. `headers` go with every file served.
 */
export async function serveDirectory(dir: string, headers: Record<string, string> = {}): Promise<StaticServer> {
  const root = resolve(dir);
  const fileAt = async (path: string) => {
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) return null;
    return (await stat(file).catch(() => null))?.isFile() ? file : null;
  };
  const server: Server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://host').pathname);
    const file = await fileAt(path.endsWith('/') ? `${path}index.html` : path);
    if (file) {
      response.writeHead(200, {
        ...headers,
        'Content-Type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream',
      });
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

export interface Browser {
  /** One profile: its pages share an origin's storage and broadcast channels, like two app windows. */
  context: BrowserContext;
  close(): Promise<void>;
}

/** Raised on closing a browser whose pages rendered siblings with one key. */
export class DuplicateKeysError extends Error {
  constructor(warnings: string[]) {
    super(`React rendered siblings with the same key:\n${[...new Set(warnings)].join('\n')}`);
  }
}

/**
 * Sibling elements sharing a key may be dropped or doubled by React; its
 * development build (what these suites build) says so on the console.
 */
export function watchDuplicateKeys(context: BrowserContext, sink: string[]): void {
  context.on('console', (message) => {
    if (message.text().includes('Encountered two children with the same key')) {
      sink.push(`${message.location().url}: ${message.text().slice(-80)}`);
    }
  });
}

export function throwOnDuplicateKeys(warnings: string[]): void {
  if (warnings.length > 0) throw new DuplicateKeysError(warnings);
}

/** Starts headless Chromium on a fresh profile directory, removed on close; `extraFlags` follow the usual ones. */
export async function launchChromium(extraFlags: readonly string[] = []): Promise<Browser> {
  const profile = await mkdtemp(join(tmpdir(), 'tavrel-chromium-'));
  try {
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM_PATH,
      headless: true,
      args: [...CHROMIUM_FLAGS, ...extraFlags],
    });
    context.setDefaultTimeout(BROWSER_STEP_TIMEOUT_MS);
    const duplicateKeys: string[] = [];
    watchDuplicateKeys(context, duplicateKeys);
    return {
      context,
      close: async () => {
        await context.close();
        await rm(profile, { recursive: true, force: true });
        throwOnDuplicateKeys(duplicateKeys);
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

export interface SiteOptions extends BuildOptions {
  /** Added to Chromium's usual flags. */
  chromiumFlags?: readonly string[];
  /** Sent with every file of the site. */
  responseHeaders?: Record<string, string>;
}

/**
 * Headers that isolate a page from other origins. Such a page reads its clock
 * to 5 µs instead of 100 µs, which timings below a millisecond need.
 */
export const CROSS_ORIGIN_ISOLATED = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};

/** Builds a test page, serves it and starts Chromium; close() stops all three, also after a partial start. */
export async function openPageSite(pageDir: string, options: SiteOptions = {}): Promise<PageSite> {
  const cleanups: (() => Promise<void>)[] = [];
  const close = async () => {
    let duplicateKeys: unknown;
    for (const cleanup of cleanups.reverse()) {
      await cleanup().catch((error: unknown) => {
        if (error instanceof DuplicateKeysError) duplicateKeys = error;
      });
    }
    if (duplicateKeys) throw duplicateKeys;
  };
  try {
    const page = await buildPage(pageDir, options);
    cleanups.push(page.remove);
    const server = await serveDirectory(page.dir, options.responseHeaders);
    cleanups.push(server.close);
    const browser = await launchChromium(options.chromiumFlags);
    cleanups.push(browser.close);
    return { browser, origin: server.origin, close };
  } catch (error) {
    await close();
    throw error;
  }
}
