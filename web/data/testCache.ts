// Test support: fresh caches in an in-memory IndexedDB and a change-signal counter.
import 'fake-indexeddb/auto';
import { afterAll, afterEach, beforeEach } from 'vitest';
import { closeLocalChangeChannel, onLocalChange } from './changeSignal';
import { newId } from './ids';
import { LocalCache, setCurrentUser } from './localCache';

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
