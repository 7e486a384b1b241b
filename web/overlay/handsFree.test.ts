import { describe, expect, it } from 'vitest';
import {
  currentCounter,
  feedbackLine,
  lastToUntick,
  nextToTick,
  scrollPercent,
  stepNote,
  type ChecklistEntry,
  type CounterEntry,
  type HandsFreeOutcome,
} from './handsFree';

/** Items 20 px tall, one under the other from y = 0; `x` marks a ticked one. */
function items(marks: string): ChecklistEntry[] {
  return [...marks].map((mark, index) => ({
    pos: index,
    checked: mark === 'x',
    top: index * 20,
    bottom: index * 20 + 20,
    text: `item ${index}`,
  }));
}

const fromTop = { top: 0, bottom: 100 };
const fromThird = { top: 45, bottom: 145 }; // item 2 is partly visible

describe('nextToTick', () => {
  it.each([
    ['the first unticked item from the top', '--x-', fromTop, 0],
    ['skips ticked items', 'xx-x-', fromTop, 2],
    ['starts at the first item reaching the view', '-----', fromThird, 2],
    ['falls back to the note when all below are ticked', '--xxx', fromThird, 0],
    ['none when all are ticked', 'xxx', fromTop, null],
    ['none without items', '', fromTop, null],
  ] as const)('%s', (_name, marks, visible, expected) => {
    expect(nextToTick(items(marks), visible)?.pos ?? null).toBe(expected);
  });
});

describe('lastToUntick', () => {
  it.each([
    ['the last ticked before the next to tick', 'xx--x', fromTop, 1],
    ['undoes a tick done from the view', 'x-xx-', fromThird, 3],
    ['the last ticked of the note when all are ticked', 'xxx', fromTop, 2],
    ['the note’s last ticked when none lies before', '--x', fromTop, 2],
    ['none when nothing is ticked', '---', fromTop, null],
  ] as const)('%s', (_name, marks, visible, expected) => {
    expect(lastToUntick(items(marks), visible)?.pos ?? null).toBe(expected);
  });

  it('undoes what nextToTick ticked', () => {
    const list = items('x---');
    const ticked = nextToTick(list, fromThird)!;
    const after = list.map((item) => (item === ticked ? { ...item, checked: true } : item));
    expect(lastToUntick(after, fromThird)?.pos).toBe(ticked.pos);
  });
});

function counters(...tops: number[]): CounterEntry[] {
  return tops.map((top, index) => ({ pos: index, id: `c${index}`, label: '', target: null, top, bottom: top + 30 }));
}

describe('currentCounter', () => {
  it.each([
    ['the first visible counter', counters(-60, 20, 60), fromTop, 'c1'],
    ['a counter cut by the top counts as visible', counters(-20, 60), fromTop, 'c0'],
    ['the note’s first when none is visible', counters(-90, 300), fromTop, 'c0'],
    ['none without counters', counters(), fromTop, null],
  ] as const)('%s', (_name, list, visible, expected) => {
    expect(currentCounter(list, visible)?.id ?? null).toBe(expected);
  });
});

describe('stepNote', () => {
  const notes = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];
  it.each([
    ['next', 'a', 1, 'b', 1],
    ['next wraps to the first', 'c', 1, 'a', 0],
    ['previous wraps to the last', 'a', -1, 'c', 2],
    ['an unknown note starts at the first', 'gone', 1, 'a', 0],
  ] as const)('%s', (_name, current, step, id, index) => {
    expect(stepNote(notes, current, step)).toEqual({ note: { id }, index, count: 3 });
  });
  it('none in an empty folder', () => expect(stepNote([], 'a', 1)).toBeNull());
});

describe('feedbackLine', () => {
  it.each<[HandsFreeOutcome, string]>([
    [{ kind: 'ticked', text: 'Kill the Watcher' }, '✓ Kill the Watcher'],
    [{ kind: 'unticked', text: '  Kill   the Watcher ' }, '☐ Kill the Watcher'],
    [{ kind: 'ticked', text: '' }, '✓ Item'],
    [{ kind: 'ticked', text: 'x'.repeat(60) }, `✓ ${'x'.repeat(39)}…`],
    [{ kind: 'counter', label: 'Deaths', value: 13, target: 20 }, 'Deaths 13 / 20'],
    [{ kind: 'counter', label: 'Souls', value: -2, target: null }, 'Souls -2'],
    [{ kind: 'counter', label: '', value: 1, target: null }, 'Counter 1'],
    [{ kind: 'note', title: 'Route notes', index: 1, count: 5 }, 'Route notes 2/5'],
    [{ kind: 'note', title: ' ', index: 0, count: 1 }, 'Untitled 1/1'],
    [{ kind: 'scrolled', down: true, percent: 40 }, '↓ 40%'],
    [{ kind: 'scrolled', down: false, percent: 0 }, '↑ 0%'],
    [{ kind: 'read-only' }, 'Read-only note'],
    [{ kind: 'nothing', missing: 'unticked' }, 'No unticked item'],
    [{ kind: 'nothing', missing: 'counter' }, 'No counter in this note'],
  ])('%j', (outcome, line) => {
    expect(feedbackLine(outcome)).toBe(line);
  });
});

describe('scrollPercent', () => {
  it.each([
    [0, 1000, 400, 0],
    [300, 1000, 400, 50],
    [600, 1000, 400, 100],
    [0, 400, 400, 100],
  ])('top %i of %i in %i', (top, height, client, percent) => {
    expect(scrollPercent(top, height, client)).toBe(percent);
  });
});
