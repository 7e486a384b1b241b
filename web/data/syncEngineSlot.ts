/**
 * The page's one sync engine, installed by the auth provider while a user is
 * signed in. Code that wants an upload soon (a migrated note, a queued update)
 * asks the current engine, if any, for a run.
 */
export interface SyncEngineHandle {
  start(): void;
  stop(): void;
  /** Schedules a run after the delay; the latest request decides. */
  request(delayMs?: number): void;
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
