import type * as Y from 'yjs';
import { noteCounters } from '../../data/noteDocLayout';

/** Calls back whenever any contribution of the counter changes. */
export function observeCounter(doc: Y.Doc, counterId: string, onChange: () => void): () => void {
  const counters = noteCounters(doc);
  const handler = (events: Y.YEvent<Y.AbstractType<unknown>>[]) => {
    const touches = events.some((event) =>
      event.target === counters
        ? (event as Y.YMapEvent<unknown>).keysChanged.has(counterId)
        : event.path[0] === counterId,
    );
    if (touches) onChange();
  };
  counters.observeDeep(handler);
  return () => counters.unobserveDeep(handler);
}
