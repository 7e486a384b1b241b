import { useEffect, useState } from 'react';
import type { LocalCache } from '../../data/localCache';
import { useWhenIdle } from '../frame/useWhenIdle';
import type { LiveSearchIndex } from './liveSearchIndex';

/*
 * The page's one live index, for the cache in use. Its code (the full-text
 * library) and its data load on first use, never with the page itself.
 */
let current: { cacheName: string; live: Promise<LiveSearchIndex> } | null = null;

export function liveSearchIndex(cache: LocalCache): Promise<LiveSearchIndex> {
  if (current?.cacheName !== cache.name) {
    // Another cache (a sign-in or sign-out): the old index stops following its store.
    void current?.live.then((live) => live.stop());
    current = {
      cacheName: cache.name,
      live: import('./liveSearchIndex').then((module) => new module.LiveSearchIndex(cache)),
    };
  }
  return current.live;
}

/** Waits this long after the page settles before building the index in the background. */
const WARM_UP_TIMEOUT_MS = 2000;

/** Builds the cache's index once the page is idle, so the first search finds it ready. */
export function useWarmSearchIndex(cache: LocalCache): void {
  useWhenIdle(() => void liveSearchIndex(cache), WARM_UP_TIMEOUT_MS, cache);
}

/** The cache's live index once loaded, and a number that changes whenever the index does. */
export function useLiveSearchIndex(cache: LocalCache): {
  live: LiveSearchIndex | null;
  ready: boolean;
  version: number;
} {
  const [state, setState] = useState<{ live: LiveSearchIndex | null; ready: boolean; version: number }>({
    live: null,
    ready: false,
    version: 0,
  });
  useEffect(() => {
    let active = true;
    let unsubscribe = () => {};
    void liveSearchIndex(cache).then((live) => {
      if (!active) return;
      const bump = () => setState((previous) => ({ live, ready: previous.ready, version: previous.version + 1 }));
      unsubscribe = live.subscribe(bump);
      setState((previous) => ({ live, ready: false, version: previous.version + 1 }));
      void live.ready.then(
        () => active && setState((previous) => ({ live, ready: true, version: previous.version + 1 })),
      );
    });
    return () => {
      active = false;
      unsubscribe();
    };
  }, [cache]);
  return state;
}

/** Ctrl+K (Cmd+K on a Mac) anywhere on the page, the editor included, calls `open`. */
export function useSearchShortcut(open: () => void, enabled = true): void {
  useEffect(() => {
    if (!enabled) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() !== 'k' || !(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey)
        return;
      event.preventDefault();
      event.stopPropagation();
      open();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [open, enabled]);
}
