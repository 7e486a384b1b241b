import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core-140';
import { startCdpProxy, type CdpProxy } from './cdpProxy';
import { startDesktop, type Desktop } from './display';
import { freePort, startProcess, waitFor, type Started } from './processes';
import { describeWindow, windowsTitled } from './x11';

export const REPO_ROOT = resolve(import.meta.dirname, '..', '..', '..');
export const APP_ORIGIN = 'tavrel://app';

/** The executable under test: TAVREL_BIN, or the default build's. */
export function tavrelBinary(): string {
  return process.env.TAVREL_BIN ?? join(REPO_ROOT, 'build', 'src', 'shell', 'tavrel');
}

/** A user account of our own: HOME and the XDG directories in one temp dir. */
export interface UserDirs {
  readonly root: string;
  readonly env: NodeJS.ProcessEnv;
  /** The web addresses the app handed to the system browser, in order. */
  openedLinks(): string[];
  remove(): void;
}

/**
 * Makes this account's default web browser a script that writes down each
 * address it is given (xdg-open asks the account's default handler of the
 * address's scheme), so links the app hands to the system browser open
 * nothing and can be checked.
 */
function installRecordingBrowser(dirs: { XDG_DATA_HOME: string; XDG_CONFIG_HOME: string }, log: string): void {
  const script = join(dirs.XDG_DATA_HOME, 'record-link');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(dirs.XDG_DATA_HOME, 'applications'), { recursive: true });
  writeFileSync(
    join(dirs.XDG_DATA_HOME, 'applications', 'record-link.desktop'),
    `[Desktop Entry]\nType=Application\nName=Link recorder\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  writeFileSync(
    join(dirs.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=record-link.desktop\nx-scheme-handler/https=record-link.desktop\n',
  );
}

export function makeUserDirs(): UserDirs {
  const root = mkdtempSync(join(tmpdir(), 'tavrel-e2e-'));
  const dirs = {
    HOME: join(root, 'home'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_RUNTIME_DIR: join(root, 'runtime'),
    // The app's temporary files (an update's download) go with the account.
    TMPDIR: join(root, 'tmp'),
  };
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true });
  chmodSync(dirs.XDG_RUNTIME_DIR, 0o700);
  const log = join(root, 'opened-links.txt');
  installRecordingBrowser(dirs, log);
  const openedLinks = () => {
    try {
      return readFileSync(log, 'utf8').split('\n').filter(Boolean);
    } catch {
      return [];
    }
  };
  return { root, env: dirs, openedLinks, remove: () => rmSync(root, { recursive: true, force: true }) };
}

export interface StartOptions {
  /** An existing account (to restart on the same data); a fresh one otherwise. */
  user?: UserDirs;
  /** An existing display; a fresh one (stopped with the app) otherwise. */
  desktop?: Desktop;
  /** Extra environment for the app. */
  env?: NodeJS.ProcessEnv;
  /** Another build of the app (the default build's otherwise). */
  binary?: string;
}

/** Arguments and answer of one host command as a page sees them. */
export type InvokeResult = { ok: true; value: unknown } | { ok: false; error: string };

export interface RunningApp {
  readonly desktop: Desktop;
  readonly user: UserDirs;
  readonly process: Started;
  readonly browser: Browser;
  /** The DevTools port the app was started with (a restarted app inherits it). */
  readonly debugPort: number;
  /** Milliseconds from spawning the process to the main page's load event. */
  readonly startToFirstPageMs: number;
  /** The environment the app runs with (for a second start). */
  readonly env: NodeJS.ProcessEnv;
  mainPage(): Promise<Page>;
  overlayPage(): Promise<Page>;
  invoke(page: Page, command: string, args?: Record<string, unknown>): Promise<InvokeResult>;
  /** Runs the executable once more with the same account; resolves with its exit code and output. */
  startAgain(): Promise<{ code: number | string; output: string }>;
  /** Stops the app (and the display and account when they were made for it). */
  stop(options?: { keepUser?: boolean }): Promise<void>;
}

export function appEnv(desktop: Desktop, user: UserDirs, extra: NodeJS.ProcessEnv = {}): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = {
    ...desktop.env,
    ...user.env,
    QT_QPA_PLATFORM: 'xcb',
    // No session bus of the machine's user leaks in.
    DBUS_SESSION_BUS_ADDRESS: 'disabled:',
    // Links the app hands to the system browser go to the account's recorder.
    BROWSER: join(user.env.XDG_DATA_HOME ?? '', 'record-link'),
    ...extra,
  };
  // The engine's sandbox cannot start as root.
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  return env;
}

export async function startApp(options: StartOptions = {}): Promise<RunningApp> {
  const ownDesktop = !options.desktop;
  const ownUser = !options.user;
  const desktop = options.desktop ?? (await startDesktop());
  const user = options.user ?? makeUserDirs();
  const binary = options.binary ?? tavrelBinary();
  let app: Started | undefined;
  let proxy: CdpProxy | undefined;
  let browser: Browser | undefined;
  const cleanUp = async (keepUser: boolean) => {
    await browser?.close().catch(() => undefined);
    await proxy?.close();
    await app?.stop();
    if (ownDesktop) await desktop.stop();
    if (ownUser && !keepUser) user.remove();
  };
  try {
    const debugPort = await freePort();
    const env = appEnv(desktop, user, options.env);
    const spawnedAt = Date.now();
    app = startProcess(binary, [], {
      env: { ...env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}` },
    });
    const started = app;
    await waitFor('the DevTools endpoint', async () => {
      if (started.child.exitCode !== null) throw new Error(`tavrel ended: ${started.output()}`);
      const response = await fetch(`http://127.0.0.1:${debugPort}/json/version`);
      return response.ok ? true : undefined;
    });
    const pages = await attachToPages(debugPort);
    proxy = pages.proxy;
    browser = pages.browser;
    const pageAt = pages.pageAt;
    const main = await pageAt('app/');
    const loadedAt = await main.evaluate(async () => {
      if (document.readyState !== 'complete')
        await new Promise((done) => addEventListener('load', done, { once: true }));
      const navigation = performance.getEntriesByType('navigation')[0] as PerformanceNavigationTiming | undefined;
      return performance.timeOrigin + (navigation?.loadEventEnd ?? performance.now());
    });
    // The page loads while the host still sets up, in a window not yet shown:
    // the app is usable once that window is on screen.
    await waitFor('the main window shown', async () => {
      if (started.child.exitCode !== null) throw new Error(`tavrel ended: ${started.output()}`);
      const ids = await windowsTitled(env, 'Tavrel', basename(binary));
      return ids.length === 1 && (await describeWindow(env, ids[0]!)).viewable ? true : undefined;
    });
    return {
      desktop,
      user,
      process: app,
      browser,
      debugPort,
      env,
      startToFirstPageMs: Math.round(loadedAt - spawnedAt),
      mainPage: () => pageAt('app/'),
      overlayPage: () => pageAt('overlay/'),
      invoke,
      async startAgain() {
        const second = startProcess(binary, [], { env });
        const code = await second.exited;
        return { code, output: second.output() };
      },
      stop: (stopOptions) => cleanUp(stopOptions?.keepUser ?? false),
    };
  } catch (error) {
    const output = app?.output() ?? '';
    await cleanUp(false);
    throw new Error(`${String(error)}\n--- tavrel output ---\n${output}`);
  }
}

/** The app's pages behind a DevTools port, through the harness's CDP proxy. */
export interface AttachedPages {
  readonly proxy: CdpProxy;
  readonly browser: Browser;
  pageAt(path: string): Promise<Page>;
  close(): Promise<void>;
}

export async function attachToPages(debugPort: number): Promise<AttachedPages> {
  const proxy = await startCdpProxy(debugPort);
  try {
    const browser = await chromium.connectOverCDP(proxy.endpoint);
    return {
      proxy,
      browser,
      pageAt: (path) => waitFor(`the page ${path}`, async () => findPage(browser, `${APP_ORIGIN}/${path}`)),
      async close() {
        await browser.close().catch(() => undefined);
        await proxy.close();
      },
    };
  } catch (error) {
    await proxy.close();
    throw error;
  }
}

/**
 * Playwright tells every page it drives that it has the focus. This gives the
 * page its window's own focus back, as the app has it with no debugger
 * attached: gone while another window is in front.
 */
export async function restoreWindowFocus(page: Page): Promise<void> {
  const session = await page.context().newCDPSession(page);
  await session.send('Emulation.setFocusEmulationEnabled', { enabled: false });
}

async function findPage(browser: Browser, url: string): Promise<Page | undefined> {
  for (const context of browser.contexts()) {
    for (const page of context.pages()) {
      // The workspace keeps its selection in the query: match the path alone.
      if (page.url().split(/[?#]/)[0] === url) return page;
    }
  }
  return undefined;
}

/** Calls a host command from `page` through window.__TAVREL_INTERNALS__. */
export async function invoke(page: Page, command: string, args: Record<string, unknown> = {}): Promise<InvokeResult> {
  return page.evaluate(
    async ([name, values]) => {
      const internals = (window as unknown as { __TAVREL_INTERNALS__: HostInternals }).__TAVREL_INTERNALS__;
      try {
        return { ok: true as const, value: await internals.invoke(name, values) };
      } catch (error) {
        return { ok: false as const, error: String(error) };
      }
    },
    [command, args] as const,
  );
}

/** Like `invoke`, for calls that must succeed: the answer, or a thrown error text. */
export async function invokeValue<T>(page: Page, command: string, args: Record<string, unknown> = {}): Promise<T> {
  const reply = await invoke(page, command, args);
  if (!reply.ok) throw new Error(reply.error);
  return reply.value as T;
}

/** The part of the injected internals object the harness uses. */
export interface HostInternals {
  label: string;
  invoke(command: string, args: unknown): Promise<unknown>;
  listen(event: string, callback: (payload: unknown) => void): Promise<() => void>;
  close(): Promise<void>;
  isMaximized(): Promise<boolean>;
}
