import { useEffect } from 'react';

/**
 * Runs `start` once the page is idle (at the latest after `timeoutMs`), and
 * again whenever `key` changes; never after the component is gone. For work
 * that should be ready before it is asked for but must not delay the first paint.
 */
export function useWhenIdle(start: () => void, timeoutMs: number, key: unknown): void {
  useEffect(() => {
    if (typeof requestIdleCallback === 'function') {
      const handle = requestIdleCallback(start, { timeout: timeoutMs });
      return () => cancelIdleCallback(handle);
    }
    const timer = setTimeout(start, timeoutMs);
    return () => clearTimeout(timer);
    // `start` follows `key`; a new function each render must not restart the wait.
  }, [key, timeoutMs]);
}
