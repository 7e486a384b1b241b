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
export function counterValue(doc: Y.Doc, blockId: string): number {
  const entries = noteCounters(doc).get(blockId);
  if (!entries) return 0;
  let sum = 0;
  for (const contribution of entries.values()) sum += contribution;
  return sum;
}

/**
 * Creates a counter block's entry map; done once, when the block is inserted.
 * (Two clients creating the same entry at once would keep only one map.)
 */
export function createCounter(doc: Y.Doc, blockId: string): Y.Map<number> {
  const counters = noteCounters(doc);
  let entries = counters.get(blockId);
  if (!entries) {
    entries = new Y.Map<number>();
    counters.set(blockId, entries);
  }
  return entries;
}

/** Adds to this client's own entry only, so concurrent presses on two clients both count. */
export function addToCounter(doc: Y.Doc, blockId: string, delta: number): void {
  doc.transact(() => {
    const entries = createCounter(doc, blockId);
    const mine = String(doc.clientID);
    entries.set(mine, (entries.get(mine) ?? 0) + delta);
  });
}
