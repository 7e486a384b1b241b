import { liveQuery, type Observable, type Observer, type Subscription } from 'dexie';
import type { LocalCache } from './localCache';
import { onFedRows, receivedCommits, type FedTable, type RowChange } from './rowFeed';

/** What a live list shows: which rows of one table, in which order. */
export interface ListSpec<T extends { id: string }> {
  cache: LocalCache;
  table: FedTable;
  /** Reads the whole list from the cache; the authority. */
  read: () => Promise<T[]>;
  /** Whether a row as written belongs in the list. */
  belongs: (row: T) => boolean;
  order: (a: T, b: T) => number;
}

/**
 * How long a fed commit waits for Dexie's own re-read, which its change
 * message starts within a millisecond or two, before the list reads itself.
 */
const FALLBACK_READ_MS = 100;

/** Commits of other windows received since the list's last read began, as fed. */
interface FedCommit {
  stamp: number;
  changes: readonly RowChange[];
}

/** The rows of `base` with the fed commits applied in order. */
export function withFedRows<T extends { id: string }>(
  base: readonly T[],
  commits: readonly FedCommit[],
  spec: Pick<ListSpec<T>, 'table' | 'belongs' | 'order'>,
): T[] {
  const rows = new Map(base.map((row) => [row.id, row]));
  for (const { changes } of commits) {
    for (const change of changes) {
      if (change.table !== spec.table) continue;
      for (const row of change.put as T[]) {
        if (spec.belongs(row)) rows.set(row.id, row);
        else rows.delete(row.id);
      }
      for (const id of change.deleted) rows.delete(id);
    }
  }
  return [...rows.values()].sort(spec.order);
}

function touches<T extends { id: string }>(shown: readonly T[], changes: readonly RowChange[], spec: ListSpec<T>) {
  const ids = new Set(shown.map((row) => row.id));
  return changes.some(
    (change) =>
      change.table === spec.table &&
      ((change.put as T[]).some((row) => spec.belongs(row) || ids.has(row.id)) ||
        change.deleted.some((id) => ids.has(id))),
  );
}

/**
 * A live query of a list that also shows the rows other windows commit as soon
 * as they arrive. Each read is stamped with the number of fed commits received
 * before it began: it already contains those, so they are dropped once it
 * lands; later ones stay applied on top. Dexie's own propagation re-reads
 * the list after each such commit; should its message have come first, the
 * list reads once more itself, so what is shown always comes back to what the
 * cache holds.
 */
export function liveList<T extends { id: string }>(spec: ListSpec<T>): Observable<T[]> {
  const subscribe = (...args: unknown[]): Subscription => {
    const observer = toObserver<T[]>(args);
    let closed = false;
    /** The newest read that has landed, and the stamp it began with. */
    let base: { rows: T[]; stamp: number } | null = null;
    let fed: FedCommit[] = [];
    let shown: T[] = [];
    /** The stamp of the latest read begun. */
    let startedStamp = -1;

    const show = () => {
      if (closed || !base) return;
      shown = withFedRows(base.rows, fed, spec);
      observer.next?.(shown);
    };
    const land = (stamp: number, rows: T[]) => {
      if (base && stamp < base.stamp) return;
      base = { rows, stamp };
      fed = fed.filter((commit) => commit.stamp > stamp);
      show();
    };
    const stampedRead = async () => {
      const stamp = receivedCommits();
      startedStamp = Math.max(startedStamp, stamp);
      return { stamp, rows: await spec.read() };
    };
    const fail = (error: unknown) => observer.error?.(error);

    const dexie = liveQuery(stampedRead).subscribe({ next: ({ stamp, rows }) => land(stamp, rows), error: fail });

    let reading = false;
    let readAgain = false;
    const reread = () => {
      if (reading) {
        readAgain = true;
        return;
      }
      reading = true;
      stampedRead()
        .then(({ stamp, rows }) => land(stamp, rows), fail)
        .finally(() => {
          reading = false;
          if (readAgain && !closed) {
            readAgain = false;
            reread();
          }
        });
    };
    const stopFeed = onFedRows(spec.cache.name, (stamp, changes) => {
      // Before the first read lands nothing tells which rows it will hold.
      if (base && !touches(shown, changes, spec)) return;
      fed.push({ stamp, changes });
      show();
      setTimeout(() => {
        if (!closed && startedStamp < stamp) reread();
      }, FALLBACK_READ_MS);
    });

    return {
      get closed() {
        return closed;
      },
      unsubscribe() {
        closed = true;
        stopFeed();
        dexie.unsubscribe();
      },
    };
  };
  const observable = { subscribe } as unknown as Observable<T[]>;
  Object.assign(observable, { [Symbol.observable ?? '@@observable']: () => observable });
  return observable;
}

function toObserver<V>(args: unknown[]): Observer<V> {
  const [first, error, complete] = args;
  if (typeof first === 'function' || first === undefined || first === null) {
    return {
      next: (first ?? undefined) as Observer<V>['next'],
      error: (error ?? undefined) as Observer<V>['error'],
      complete: (complete ?? undefined) as Observer<V>['complete'],
    };
  }
  return first as Observer<V>;
}
