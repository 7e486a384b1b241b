import { describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { addToCounter, counterValue, ensureCounter } from '../../data/noteDocLayout';
import { observeCounter } from './counterStore';

function joined(): [Y.Doc, Y.Doc] {
  const a = new Y.Doc();
  const b = new Y.Doc();
  a.on('update', (u: Uint8Array, origin: unknown) => origin !== 'peer' && Y.applyUpdate(b, u, 'peer'));
  b.on('update', (u: Uint8Array, origin: unknown) => origin !== 'peer' && Y.applyUpdate(a, u, 'peer'));
  return [a, b];
}

describe('counter contributions', () => {
  it('sums concurrent presses of two clients on an inserted counter', () => {
    const a = new Y.Doc();
    const b = new Y.Doc();
    ensureCounter(a, 'c');
    Y.applyUpdate(b, Y.encodeStateAsUpdate(a));
    addToCounter(a, 'c', 1);
    addToCounter(b, 'c', 1);
    Y.applyUpdate(a, Y.encodeStateAsUpdate(b));
    Y.applyUpdate(b, Y.encodeStateAsUpdate(a));
    expect([counterValue(a, 'c'), counterValue(b, 'c')]).toEqual([2, 2]);
  });

  it('resets every client total by one negative contribution of this client', () => {
    const [a, b] = joined();
    addToCounter(a, 'c', 5);
    addToCounter(b, 'c', 7);
    const updates: Uint8Array[] = [];
    a.on('update', (u: Uint8Array) => updates.push(u));
    addToCounter(a, 'c', -counterValue(a, 'c'));
    expect(updates).toHaveLength(1);
    expect(counterValue(b, 'c')).toBe(0);
    expect(a.getMap<Y.Map<number>>('counters').get('c')?.get(String(b.clientID))).toBe(7);
  });

  it('tells observers of its own counter only', () => {
    const doc = new Y.Doc();
    ensureCounter(doc, 'mine'); // as the counter's insertion does
    let calls = 0;
    const stop = observeCounter(doc, 'mine', () => calls++);
    addToCounter(doc, 'mine', 1);
    addToCounter(doc, 'other', 1);
    addToCounter(doc, 'mine', 1);
    stop();
    addToCounter(doc, 'mine', 1);
    expect(calls).toBe(2);
  });
});
