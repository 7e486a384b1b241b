// A Chromium profile kept on disk across deaths of the browser: its page's
// renderer or the whole browser is killed with SIGKILL (found through the
// process tree, by PID), and the browser started again on the same profile,
// like a player's browser after a crash.
import { mkdir, mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type BrowserContext } from 'playwright-core';
import { BROWSER_STEP_TIMEOUT_MS, CHROMIUM_FLAGS, CHROMIUM_PATH } from './harness';

/** How long the processes of a killed browser get to go before they are killed one by one. */
const EXIT_WAIT_MS = 10_000;
const POLL_MS = 25;

interface ProcessEntry {
  pid: number;
  parent: number;
  args: string[];
}

async function processTable(): Promise<ProcessEntry[]> {
  const entries: ProcessEntry[] = [];
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      // The command name in parentheses may hold spaces; the parent PID is the second field after it.
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const args = (await readFile(`/proc/${name}/cmdline`, 'utf8')).split('\0');
      entries.push({ pid: Number(name), parent, args });
    } catch {
      // The process ended while the table was read.
    }
  }
  return entries;
}

/** The profile's browser process and everything it started (zygotes, renderers, utilities). */
async function browserTree(profileDir: string): Promise<ProcessEntry[]> {
  const table = await processTable();
  const root = table.find(
    (entry) =>
      entry.args.includes(`--user-data-dir=${profileDir}`) && !entry.args.some((arg) => arg.startsWith('--type=')),
  );
  if (!root) return [];
  const tree = [root];
  for (let at = 0; at < tree.length; at++) {
    tree.push(...table.filter((entry) => entry.parent === tree[at].pid));
  }
  return tree;
}

const alive = (pid: number) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

async function waitGone(pids: number[], timeoutMs: number): Promise<number[]> {
  const deadline = Date.now() + timeoutMs;
  let left = pids.filter(alive);
  while (left.length > 0 && Date.now() < deadline) {
    await new Promise((done) => setTimeout(done, POLL_MS));
    left = left.filter(alive);
  }
  return left;
}

/** Kills the processes with SIGKILL and waits until they are gone. */
async function killAndReap(pids: number[]): Promise<void> {
  for (const pid of pids) if (alive(pid)) process.kill(pid, 'SIGKILL');
  const left = await waitGone(pids, EXIT_WAIT_MS);
  if (left.length > 0) throw new Error(`processes ${left.join(', ')} outlived SIGKILL`);
}

export type KillTarget = 'renderer' | 'browser';

export interface KillableProfile {
  /** The running browser's context (after start()). */
  readonly context: BrowserContext;
  /** Starts the browser on the profile; `prepare` sets up the context before any page opens. */
  start(prepare?: (context: BrowserContext) => Promise<void>): Promise<BrowserContext>;
  /**
   * Finds the processes now, so that the kill itself is a system call away:
   * every renderer (the browser lives on with crashed pages), or the browser
   * and then whatever it started that outlived it.
   */
  aim(target: KillTarget): Promise<() => Promise<void>>;
  /** Closes the browser (if running) and removes the profile. */
  remove(): Promise<void>;
}

export async function killableProfile(): Promise<KillableProfile> {
  const root = await mkdtemp(join(tmpdir(), 'tavrel-killed-'));
  const dir = join(root, 'profile');
  // A killed browser leaves its singleton socket's directory under $TMPDIR.
  const scratch = join(root, 'tmp');
  await Promise.all([mkdir(dir), mkdir(scratch)]);
  let current: BrowserContext | null = null;
  let closed: Promise<void> = Promise.resolve();

  const tree = async () => {
    const found = await browserTree(dir);
    if (found.length === 0) throw new Error('the profile has no running browser');
    return found;
  };

  return {
    get context() {
      if (!current) throw new Error('the browser is not running');
      return current;
    },
    async start(prepare) {
      const context = await chromium.launchPersistentContext(dir, {
        executablePath: CHROMIUM_PATH,
        headless: true,
        args: CHROMIUM_FLAGS,
        env: { ...process.env, TMPDIR: scratch },
      });
      context.setDefaultTimeout(BROWSER_STEP_TIMEOUT_MS);
      closed = new Promise((done) => context.once('close', () => done()));
      current = context;
      await prepare?.(context);
      return context;
    },
    async aim(target) {
      const processes = await tree();
      if (target === 'renderer') {
        const renderers = processes.filter((entry) => entry.args.includes('--type=renderer'));
        return () => killAndReap(renderers.map((entry) => entry.pid));
      }
      const pids = processes.map((entry) => entry.pid);
      return async () => {
        process.kill(pids[0], 'SIGKILL');
        // Children notice their parent's end by themselves; a straggler is ended by its PID.
        await killAndReap(await waitGone(pids, EXIT_WAIT_MS));
        await closed;
        current = null;
      };
    },
    async remove() {
      if (current) await current.close().catch(() => {});
      current = null;
      await rm(root, { recursive: true, force: true });
    },
  };
}
