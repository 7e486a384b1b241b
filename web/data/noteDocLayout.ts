import * as Y from 'yjs';

/** The rich-text content, bound to the editor. */
export const CONTENT_FRAGMENT = 'default';
/** Counter blocks: block id → (client id as decimal text → that client's contribution). */
export const COUNTERS_MAP = 'counters';

export function noteContent(doc: Y.Doc): Y.XmlFragment {
  return doc.getXmlFragment(CONTENT_FRAGMENT);
}

export function noteCounters(doc: Y.Doc): Y.Map<Y.Map<number>> {
  return doc.getMap<Y.Map<number>>(COUNTERS_MAP);
}

/** A counter's value: the sum of every client's contribution. */
export function counterValue(doc: Y.Doc, counterId: string): number {
  let sum = 0;
  noteCounters(doc)
    .get(counterId)
    ?.forEach((amount) => {
      if (typeof amount === 'number' && Number.isFinite(amount)) sum += amount;
    });
  return sum;
}

/**
 * Creates the counter's contribution map. Called when the counter is inserted:
 * two clients creating the same entry concurrently would keep only one of the
 * two maps, losing the other client's first press.
 */
export function ensureCounter(doc: Y.Doc, counterId: string): Y.Map<number> {
  const counters = noteCounters(doc);
  let entries = counters.get(counterId);
  if (!entries) {
    entries = new Y.Map<number>();
    counters.set(counterId, entries);
  }
  return entries;
}

/** Origin of this client's counter steps: the note editor's undo tracks them like typing. */
export const COUNTER_STEP_ORIGIN = 'tavrel:counter-step';

/**
 * Adds to this client's own contribution only, so concurrent presses on other
 * clients never conflict: each client writes a key nobody else writes.
 */
export function addToCounter(doc: Y.Doc, counterId: string, amount: number): void {
  // Made apart from the step, so undoing a step never removes the counter's map.
  const entries = ensureCounter(doc, counterId);
  doc.transact(() => {
    const own = String(doc.clientID);
    entries.set(own, (entries.get(own) ?? 0) + amount);
  }, COUNTER_STEP_ORIGIN);
}
