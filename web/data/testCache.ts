// Test support: fresh caches in an in-memory IndexedDB and a change-signal counter.
import 'fake-indexeddb/auto';
import { afterAll, afterEach, beforeEach, vi } from 'vitest';
import { closeLocalChangeChannel, onLocalChange } from './changeSignal';
import { newId } from './ids';
import { LocalCache, setCurrentUser } from './localCache';
import type { NoteRecord } from './records';

// IndexedDB work in these suites waits on timers and a shared, busy machine.
vi.setConfig({ testTimeout: 30_000 });

const opened: LocalCache[] = [];

/** A new, empty cache with a unique name, closed after the test. */
export function freshCache(name = `tavrel-test-${newId()}`): LocalCache {
  const cache = new LocalCache(name);
  opened.push(cache);
  return cache;
}

/** Counts the "change" signals raised on this page during each test of the calling suite. */
export function countSignals(): { readonly count: number } {
  const counter = { count: 0 };
  let stop = () => {};
  beforeEach(() => {
    counter.count = 0;
    stop = onLocalChange(() => counter.count++);
  });
  afterEach(() => stop());
  return counter;
}

afterEach(() => {
  for (const cache of opened.splice(0)) cache.close();
  setCurrentUser(null);
});

afterAll(closeLocalChangeChannel);

/** Waits for an assertion to hold; generous, since the suites share a busy machine. */
export function eventually<T>(assertion: () => T | Promise<T>, timeout = 10_000): Promise<T> {
  return vi.waitFor(assertion, { timeout, interval: 20 });
}

/** A local, unsynced note row of folder "f", titled like its id. */
export function noteRow(id: string, sortOrder: number, createdAt: number, deletedAt: number | null = null): NoteRecord {
  return {
    id,
    folderId: 'f',
    title: id,
    icon: null,
    body: '',
    sortOrder,
    createdAt,
    updatedAt: createdAt,
    deletedAt,
    version: 1,
    dirty: 1,
    synced: 0,
  };
}
