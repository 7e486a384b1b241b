import type { DBCore, Middleware } from 'dexie';

/**
 * Why this page cannot keep notes on the device: the browser refuses the
 * database (private windows, blocked site data), or its storage is full.
 */
export type CacheProblem = 'unavailable' | 'full';

let problem: CacheProblem | null = null;
const listeners = new Set<() => void>();

export function currentCacheProblem(): CacheProblem | null {
  return problem;
}

export function subscribeCacheProblem(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Forgets the problem (tests; a page learns of a fixed problem by reloading). */
export function clearCacheProblem(): void {
  problem = null;
  listeners.forEach((listener) => listener());
}

function errorNames(error: unknown): string[] {
  const names: string[] = [];
  for (let at = error as { name?: unknown; inner?: unknown } | null | undefined; at && names.length < 5;) {
    if (typeof at.name === 'string') names.push(at.name);
    at = at.inner as typeof at;
  }
  return names;
}

/** The problem an error of the browser's storage shows, if it is one of ours to explain. */
export function classifyCacheError(error: unknown, whileOpening: boolean): CacheProblem | null {
  const names = errorNames(error);
  if (names.includes('QuotaExceededError')) return 'full';
  return whileOpening ? 'unavailable' : null;
}

/** Records a storage failure; a full store does not hide a database that cannot open. */
export function reportCacheError(error: unknown, whileOpening = false): void {
  const found = classifyCacheError(error, whileOpening);
  if (!found || problem === 'unavailable' || problem === found) return;
  problem = found;
  console.error('Tavrel: the local store failed:', error);
  listeners.forEach((listener) => listener());
}

/**
 * Reports every write the browser refuses for lack of space: a request that
 * fails, or a transaction aborted at its commit.
 */
export const quotaWatch: Middleware<DBCore> = {
  stack: 'dbcore',
  name: 'quotaWatch',
  create: (down) => ({
    ...down,
    table(name) {
      const table = down.table(name);
      return {
        ...table,
        mutate: (request) =>
          table.mutate(request).catch((error: unknown) => {
            reportCacheError(error);
            throw error;
          }),
      };
    },
    transaction(tables, mode, options) {
      const transaction = down.transaction(tables, mode, options);
      if (mode === 'readwrite' && transaction instanceof EventTarget) {
        transaction.addEventListener('abort', () => {
          const error = (transaction as unknown as IDBTransaction).error;
          if (error) reportCacheError(error);
        });
      }
      return transaction;
    },
  }),
};

/** Quota failures of stores written outside Dexie (the note documents) surface as unhandled rejections. */
export function watchUnhandledQuotaErrors(target: Window): void {
  target.addEventListener('unhandledrejection', (event) => reportCacheError(event.reason));
}
