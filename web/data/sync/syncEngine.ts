// The sync engine: keeps a signed-in user's local cache and the cloud in
// step. It decides when to run and what a run does; the cache (Dexie), the
// cloud (supabase-js), time and the browser's signals reach it through ports.
import type { LocalCache } from '../localCache';
import { INITIAL_SNAPSHOT, type SyncEngineHandle, type SyncSnapshot } from '../syncEngineSlot';
import type { SyncCloud } from './cloudPort';
import {
  browserEnvironment,
  systemClock,
  type GameKeyMover,
  type RunLock,
  type SyncClock,
  type SyncEnvironment,
  type TimerHandle,
} from './enginePorts';
import { applyMemberships, pull, readMemberships } from './pull';
import { pushFolders, pushGames, pushNotes, pushNoteUpdates } from './push';
import type { RunContext } from './runContext';
import { SyncStore } from './syncStore';

/** A burst of edits goes up as one run, shortly after the last keystroke. */
export const LOCAL_CHANGE_DELAY_MS = 800;
/** Row changes from the cloud often come in groups (a note and its folder). */
export const REMOTE_CHANGE_DELAY_MS = 300;
/** The run asked for while another was running. */
export const FOLLOW_UP_DELAY_MS = 200;
/** Catches what no signal announced (a missed realtime event, a stalled request). */
export const PERIOD_MS = 60_000;
export const DEFAULT_REQUEST_DELAY_MS = 500;
/** Failed runs are retried after 4, 8, 16 and 32 s, then every minute. */
export function retryDelay(failures: number): number {
  return Math.min(60_000, 2_000 * 2 ** failures);
}

/** Ends a run quietly: the engine was stopped, or the client now speaks for another user. */
class RunEnded extends Error {}

export interface SyncEngineOptions {
  cache: LocalCache;
  cloud: SyncCloud;
  userId: string;
  /** This installation's device id. */
  clientId: string;
  clock?: SyncClock;
  environment?: SyncEnvironment;
  /** Keeps runs of this user's engines in other tabs apart; none in tests. */
  lock?: RunLock;
  /** Device-side data kept by game id; without one, moved game ids need nothing more. */
  gameKeys?: GameKeyMover;
}

interface RunWaiter {
  /** Resolved once a run numbered above this one has ended. */
  after: number;
  resolve(): void;
}

export class SyncEngine implements SyncEngineHandle {
  readonly db: LocalCache;
  readonly userId: string;
  readonly clientId: string;
  catalogIds: Readonly<Record<string, string>> = {};

  private readonly cloud: SyncCloud;
  private readonly store: SyncStore;
  private readonly clock: SyncClock;
  private readonly environment: SyncEnvironment;
  private readonly lock: RunLock | null;
  private readonly gameKeys: GameKeyMover | null;

  private snapshot: SyncSnapshot = INITIAL_SNAPSHOT;
  private readonly listeners = new Set<() => void>();
  /** A run is in progress; `again` asks for one more after it. */
  private inRun = false;
  private again = false;
  private timer: TimerHandle | null = null;
  private interval: TimerHandle | null = null;
  /** Leaves the realtime channel and the browser's events. */
  private unwatch: (() => void)[] = [];
  /** Consecutive failed runs, for the retry delay. */
  private failures = 0;
  private started = false;
  private stopped = false;
  private runsStarted = 0;
  /** Requests of runs to the cloud so far. */
  private cloudCalls = 0;
  private waiters: RunWaiter[] = [];

  constructor(options: SyncEngineOptions) {
    this.db = options.cache;
    this.cloud = options.cloud;
    this.userId = options.userId;
    this.clientId = options.clientId;
    this.store = new SyncStore(options.cache);
    this.clock = options.clock ?? systemClock;
    this.environment = options.environment ?? browserEnvironment;
    this.lock = options.lock ?? null;
    this.gameKeys = options.gameKeys ?? null;
  }

  start(): void {
    if (this.started || this.stopped) return;
    this.started = true;
    this.unwatch.push(
      this.environment.listen({
        localChange: () => this.request(LOCAL_CHANGE_DELAY_MS),
        online: () => this.request(0),
        focus: () => this.request(0),
        offline: () => void this.showOffline(),
      }),
      this.cloud.watchChanges(this.userId, () => this.request(REMOTE_CHANGE_DELAY_MS)),
    );
    this.interval = this.clock.setInterval(() => this.request(0), PERIOD_MS);
    void this.loadCatalog().then(() => this.request(0));
  }

  stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    for (const leave of this.unwatch.splice(0)) leave();
    if (this.interval !== null) this.clock.clearInterval(this.interval);
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.interval = this.timer = null;
    this.listeners.clear();
    this.cloud.close();
    for (const waiter of this.waiters.splice(0)) waiter.resolve();
  }

  request(delayMs: number = DEFAULT_REQUEST_DELAY_MS): void {
    if (this.stopped) return;
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.timer = this.clock.setTimeout(() => {
      this.timer = null;
      void this.run();
    }, delayMs);
  }

  syncNow(): Promise<void> {
    if (this.stopped) return Promise.resolve();
    const ended = new Promise<void>((resolve) => this.waiters.push({ after: this.runsStarted, resolve }));
    void this.run();
    return ended;
  }

  /** Whether a run is in progress. */
  get running(): boolean {
    return this.inRun;
  }

  getSnapshot(): SyncSnapshot {
    return this.snapshot;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** One run; a run asked for while one is in progress follows it. */
  async run(): Promise<void> {
    if (this.stopped) return;
    if (this.inRun) {
      this.again = true;
      return;
    }
    const number = ++this.runsStarted;
    this.inRun = true;
    try {
      if (!this.environment.isOnline()) {
        await this.showOffline();
        return;
      }
      this.update({ status: 'syncing', error: null });
      await this.runSteps();
      this.failures = 0;
      this.update({ status: 'idle', lastSyncedAt: this.clock.now(), error: null });
    } catch (error) {
      if (error instanceof RunEnded) this.update({ status: 'idle' });
      else this.failed(error);
    } finally {
      await this.recount().catch(() => undefined);
      this.inRun = false;
      this.ended(number);
      if (this.again) {
        this.again = false;
        this.request(FOLLOW_UP_DELAY_MS);
      }
    }
  }

  private async runSteps(): Promise<void> {
    const work = async () => {
      // The catalogue (once per engine) and the user's rights are asked for together.
      const [, rights] = await Promise.all([
        Object.keys(this.catalogIds).length === 0 ? this.loadCatalog() : undefined,
        readMemberships(this.context()),
      ]);
      const ctx = this.context();
      await this.store.adoptCatalogIds(this.catalogIds);
      await this.moveGameKeys();
      // The user's rights first: a demotion or a removal is applied before
      // anything is uploaded under the old role.
      await applyMemberships(ctx, rights);
      const callsBefore = this.cloudCalls;
      await pushGames(ctx);
      await pushFolders(ctx);
      await pushNotes(ctx);
      await pushNoteUpdates(ctx);
      // An upload can add a membership (a new folder) or settle a role; a run
      // that sent nothing pulls with the rights it just read.
      await pull(ctx, this.cloudCalls === callsBefore ? rights : await readMemberships(ctx));
    };
    await (this.lock ? this.lock.hold(work) : work());
  }

  private context(): RunContext {
    return {
      store: this.store,
      userId: this.userId,
      clientId: this.clientId,
      catalogIds: this.catalogIds,
      now: () => this.clock.now(),
      ask: async (call) => {
        await this.checkSession();
        this.cloudCalls++;
        const answer = await call(this.cloud);
        await this.checkSession();
        return answer;
      },
    };
  }

  private async checkSession(): Promise<void> {
    if (this.stopped || (await this.cloud.sessionUserId()) !== this.userId || this.stopped) throw new RunEnded();
  }

  /** The stored catalogue ids, then the cloud's; a failed read keeps what is known. */
  private async loadCatalog(): Promise<void> {
    try {
      const stored = await this.store.readCatalogIds();
      if (Object.keys(stored).length > 0 && Object.keys(this.catalogIds).length === 0) this.catalogIds = stored;
      await this.checkSession();
      const fresh = await this.cloud.readCatalog();
      await this.checkSession();
      if (Object.keys(fresh).length === 0) return;
      this.catalogIds = fresh;
      await this.store.saveCatalogIds(fresh);
    } catch {
      // Offline or ended: the next run tries again.
    }
  }

  private async moveGameKeys(): Promise<void> {
    const moves = await this.store.uncarriedGameKeyMoves();
    if (moves.length === 0) return;
    try {
      await this.gameKeys?.move(moves);
      await this.store.markGameKeysCarried(moves);
    } catch (error) {
      console.error('Tavrel: could not move game data to a new game id:', error);
    }
  }

  private failed(error: unknown): void {
    this.failures++;
    const message = error instanceof Error ? error.message : String(error);
    if (/fetch|network/i.test(message)) this.update({ status: 'offline', error: null });
    else this.update({ status: 'error', error: message });
    this.request(retryDelay(this.failures));
  }

  private async showOffline(): Promise<void> {
    this.update({ status: 'offline' });
    await this.recount();
  }

  private async recount(): Promise<void> {
    const pending = await this.store.countPending();
    if (pending !== this.snapshot.pending) this.update({ pending });
  }

  private ended(number: number): void {
    const left: RunWaiter[] = [];
    for (const waiter of this.waiters) {
      if (number > waiter.after) waiter.resolve();
      else left.push(waiter);
    }
    this.waiters = left;
  }

  private update(patch: Partial<SyncSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
