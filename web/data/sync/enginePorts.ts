// The engine's ways to the page around it: time, the browser's signals, the
// lock that keeps runs of one user's tabs apart, and the device-side data
// keyed by game id. Each has the page's implementation here; tests pass
// their own.
import { onLocalChange } from '../changeSignal';
import type { GameKeyMove } from '../gameKeyMoves';

export type TimerHandle = unknown;

export interface SyncClock {
  now(): number;
  setTimeout(run: () => void, ms: number): TimerHandle;
  clearTimeout(handle: TimerHandle): void;
  setInterval(run: () => void, ms: number): TimerHandle;
  clearInterval(handle: TimerHandle): void;
}

export const systemClock: SyncClock = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  setInterval: (run, ms) => setInterval(run, ms),
  clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
};

export interface EnvironmentEvents {
  /** A local write in this window or another window of the origin. */
  localChange(): void;
  online(): void;
  offline(): void;
  focus(): void;
}

export interface SyncEnvironment {
  /** False when the platform knows there is no network connection. */
  isOnline(): boolean;
  /** Starts passing the events on; returns the function that stops it. */
  listen(events: EnvironmentEvents): () => void;
}

export const browserEnvironment: SyncEnvironment = {
  isOnline: () => typeof navigator === 'undefined' || navigator.onLine !== false,
  listen(events) {
    const stopChanges = onLocalChange(events.localChange);
    if (typeof window === 'undefined') return stopChanges;
    const handlers: [string, () => void][] = [
      ['online', events.online],
      ['offline', events.offline],
      ['focus', events.focus],
    ];
    for (const [name, handler] of handlers) window.addEventListener(name, handler);
    return () => {
      stopChanges();
      for (const [name, handler] of handlers) window.removeEventListener(name, handler);
    };
  },
};

/** Holds a lock around each run, so that two engines of one user never run over the same cache at once. */
export interface RunLock {
  hold<T>(work: () => Promise<T>): Promise<T>;
}

/**
 * An exclusive Web Lock of the origin: every tab of the site (and both windows
 * of the desktop app) asks for the same name, so runs queue across them.
 * Without Web Locks a page runs alone.
 */
export function webRunLock(name: string): RunLock {
  return {
    hold(work) {
      const locks = typeof navigator === 'undefined' ? undefined : navigator.locks;
      return locks ? (locks.request(name, work) as Promise<Awaited<ReturnType<typeof work>>>) : work();
    },
  };
}

/** Carries data kept by game id on this device (outside the cache) over to a game's new id. */
export interface GameKeyMover {
  /** Rejects when some of it could not be moved; the moves are offered again at the next run. */
  move(moves: readonly GameKeyMove[]): Promise<void>;
}
