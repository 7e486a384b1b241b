import { useSyncExternalStore } from 'react';
import { relativeTime } from './relativeTime';

// One clock for every "how long ago" text on the page. It moves every 30 s
// while the window is in front. Behind a game, or hidden, it stands still: a
// text turning from "just now" into "1m ago" would repaint a window nobody
// looks at, and the engine repaints a covered window all the same. Back in
// front, it catches up at once.
const TICK_MS = 30_000;

let now = Date.now();
const listeners = new Set<() => void>();
let timer: ReturnType<typeof setInterval> | undefined;

function inFront(): boolean {
  return document.visibilityState === 'visible' && document.hasFocus();
}

function catchUp(): void {
  if (!inFront()) return;
  now = Date.now();
  for (const listener of listeners) listener();
}

function start(): void {
  now = Date.now();
  timer = setInterval(catchUp, TICK_MS);
  window.addEventListener('focus', catchUp);
  document.addEventListener('visibilitychange', catchUp);
}

function stop(): void {
  clearInterval(timer);
  window.removeEventListener('focus', catchUp);
  document.removeEventListener('visibilitychange', catchUp);
}

function subscribe(listener: () => void): () => void {
  if (listeners.size === 0) start();
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) stop();
  };
}

const readNow = () => now;

/** The clock's time; a component using it renders again each time the clock moves. */
export function useNow(): number {
  return useSyncExternalStore(subscribe, readNow);
}

/** `relativeTime(time)` by the clock; renders again only when the text changes. */
export function useTimeAgo(time: number): string {
  return useSyncExternalStore(subscribe, () => relativeTime(time, now));
}

/** A "how long ago" text that keeps itself current without rendering its parent. */
export function TimeAgo({ time }: { time: number }) {
  return useTimeAgo(time);
}
