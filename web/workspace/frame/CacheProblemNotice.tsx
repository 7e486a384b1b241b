import { useSyncExternalStore } from 'react';
import { currentCacheProblem, subscribeCacheProblem, type CacheProblem } from '../../data/cacheProblem';

export function useCacheProblem(): CacheProblem | null {
  return useSyncExternalStore(subscribeCacheProblem, currentCacheProblem);
}

export const CACHE_PROBLEM_TEXT: Record<CacheProblem, { title: string; advice: string }> = {
  unavailable: {
    title: "Notes can't be stored in this browser",
    advice:
      "This browser isn't letting Tavrel keep data on this device, as in a private window or when site data is blocked. " +
      'Open Tavrel in a normal window, or allow site data for this site, then reload the page.',
  },
  full: {
    title: 'Your latest changes were not saved',
    advice:
      "This device's storage for Tavrel is full. Free some disk space or clear other sites' data, " +
      'then reload the page and make the change again.',
  },
};

/** What went wrong with the device's storage and what to do about it. */
export function CacheProblemNotice({ problem }: { problem: CacheProblem }) {
  const text = CACHE_PROBLEM_TEXT[problem];
  return (
    <div className={`cache-problem cache-problem-${problem}`} role="alert">
      <strong>{text.title}</strong>
      <p>{text.advice}</p>
    </div>
  );
}
