/**
 * The page's one sync engine, installed by the auth provider while a user is
 * signed in. Code that wants an upload soon (a migrated note, a queued update)
 * asks the current engine, if any, for a run; the workspace footer shows its
 * snapshot.
 */

export type SyncStatus = 'idle' | 'syncing' | 'offline' | 'error';

/** What the engine tells its watchers; a new object after every change. */
export interface SyncSnapshot {
  status: SyncStatus;
  /** End of the last successful run, or null before any. */
  lastSyncedAt: number | null;
  /** The last run's error text (status "error"), else null. */
  error: string | null;
  /** Rows waiting for upload: dirty games, folders and notes, and queued document updates. */
  pending: number;
}

export const INITIAL_SNAPSHOT: SyncSnapshot = { status: 'idle', lastSyncedAt: null, error: null, pending: 0 };

export interface SyncEngineHandle {
  readonly userId: string;
  /** Catalogue slug to cloud game id, as far as known. */
  readonly catalogIds: Readonly<Record<string, string>>;
  start(): void;
  stop(): void;
  /** Schedules a run after the delay; the latest request decides. */
  request(delayMs?: number): void;
  /** Runs as soon as possible; resolves once a run that started after the call has ended. */
  syncNow(): Promise<void>;
  getSnapshot(): SyncSnapshot;
  /** Calls the listener after every snapshot change; returns the unsubscribe function. */
  subscribe(listener: () => void): () => void;
}

let current: SyncEngineHandle | null = null;
const listeners = new Set<() => void>();

export function currentSyncEngine(): SyncEngineHandle | null {
  return current;
}

/** Stops the current engine, then starts and installs the new one (or none). */
export function setSyncEngine(engine: SyncEngineHandle | null): void {
  if (engine === current) return;
  current?.stop();
  current = engine;
  engine?.start();
  for (const listener of [...listeners]) listener();
}

export function subscribeSyncEngine(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
