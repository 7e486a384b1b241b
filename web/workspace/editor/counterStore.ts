import * as Y from 'yjs';

/** Name of the document map holding every counter's per-client contributions. */
export const COUNTERS_MAP = 'counters';

function contributionsOf(doc: Y.Doc, counterId: string): Y.Map<number> | undefined {
  return doc.getMap<Y.Map<number>>(COUNTERS_MAP).get(counterId);
}

/** A counter's value: the sum of every client's contribution. */
export function counterValue(doc: Y.Doc, counterId: string): number {
  let sum = 0;
  contributionsOf(doc, counterId)?.forEach((amount) => {
    if (typeof amount === 'number' && Number.isFinite(amount)) sum += amount;
  });
  return sum;
}

/**
 * Creates the counter's contribution map. Called when the counter is inserted:
 * two clients creating the same entry concurrently would keep only one of the
 * two maps, losing the other client's first press.
 */
export function ensureCounter(doc: Y.Doc, counterId: string): void {
  const counters = doc.getMap<Y.Map<number>>(COUNTERS_MAP);
  if (!counters.has(counterId)) counters.set(counterId, new Y.Map<number>());
}

/**
 * Adds to this client's own contribution only, so concurrent presses on other
 * clients never conflict: each client writes a key nobody else writes.
 */
export function addToCounter(doc: Y.Doc, counterId: string, amount: number): void {
  doc.transact(() => {
    const counters = doc.getMap<Y.Map<number>>(COUNTERS_MAP);
    let entry = counters.get(counterId);
    if (!entry) {
      entry = new Y.Map<number>();
      counters.set(counterId, entry);
    }
    const own = String(doc.clientID);
    entry.set(own, (entry.get(own) ?? 0) + amount);
  });
}

/** Calls back whenever any contribution of the counter changes. */
export function observeCounter(doc: Y.Doc, counterId: string, onChange: () => void): () => void {
  const counters = doc.getMap(COUNTERS_MAP);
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
