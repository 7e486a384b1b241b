// The hands-free rules: which checklist item or counter an action acts on,
// judged from what the overlay shows, and the short line that answers it.
// Positions are the blocks' client rectangles; `visible` is the scroller's.

export interface Span {
  top: number;
  bottom: number;
}

export interface ChecklistEntry extends Span {
  /** The item's document position. */
  pos: number;
  checked: boolean;
  text: string;
}

export interface CounterEntry extends Span {
  pos: number;
  id: string;
  label: string;
  target: number | null;
}

/** Not wholly above the top of what is visible. */
const reachesView = (entry: Span, visible: Span) => entry.bottom > visible.top;

/**
 * The first unticked item in reading order from the top of what is visible;
 * with every item from there on ticked, the first unticked item of the note.
 */
export function nextToTick(items: readonly ChecklistEntry[], visible: Span): ChecklistEntry | null {
  return (
    items.find((item) => !item.checked && reachesView(item, visible)) ?? items.find((item) => !item.checked) ?? null
  );
}

/**
 * The last ticked item before the one `nextToTick` would tick, so that ticking
 * and unticking undo each other; with none before it, the note's last ticked item.
 */
export function lastToUntick(items: readonly ChecklistEntry[], visible: Span): ChecklistEntry | null {
  const next = nextToTick(items, visible);
  const end = next ? items.indexOf(next) : items.length;
  const before = items.slice(0, end).filter((item) => item.checked);
  return before.at(-1) ?? items.filter((item) => item.checked).at(-1) ?? null;
}

/** The first counter at or below the top of what is visible; with none visible, the note's first. */
export function currentCounter(counters: readonly CounterEntry[], visible: Span): CounterEntry | null {
  return (
    counters.find((counter) => reachesView(counter, visible) && counter.top < visible.bottom) ?? counters[0] ?? null
  );
}

/** The note `step` places after `currentId` in the folder's order, wrapping at either end. */
export function stepNote<T extends { id: string }>(
  notes: readonly T[],
  currentId: string | null,
  step: 1 | -1,
): { note: T; index: number; count: number } | null {
  if (notes.length === 0) return null;
  const at = notes.findIndex((note) => note.id === currentId);
  const index = at < 0 ? 0 : (at + step + notes.length) % notes.length;
  return { note: notes[index], index, count: notes.length };
}

/** What an action did, for the feedback line. */
export type HandsFreeOutcome =
  | { kind: 'ticked' | 'unticked'; text: string }
  | { kind: 'counter'; label: string; value: number; target: number | null }
  | { kind: 'note'; title: string; index: number; count: number }
  | { kind: 'scrolled'; down: boolean; percent: number }
  | { kind: 'read-only' }
  | { kind: 'nothing'; missing: 'unticked' | 'ticked' | 'counter' | 'note' };

const LINE_CHARS = 40;

function shortened(text: string, fallback: string): string {
  const trimmed = text.trim().replace(/\s+/g, ' ');
  if (!trimmed) return fallback;
  const chars = [...trimmed];
  return chars.length > LINE_CHARS ? `${chars.slice(0, LINE_CHARS - 1).join('')}…` : trimmed;
}

const NOTHING_TEXT = {
  unticked: 'No unticked item',
  ticked: 'No ticked item',
  counter: 'No counter in this note',
  note: 'No note on the overlay',
} as const;

export function feedbackLine(outcome: HandsFreeOutcome): string {
  switch (outcome.kind) {
    case 'ticked':
      return `✓ ${shortened(outcome.text, 'Item')}`;
    case 'unticked':
      return `☐ ${shortened(outcome.text, 'Item')}`;
    case 'counter': {
      const label = shortened(outcome.label, 'Counter');
      return outcome.target === null ? `${label} ${outcome.value}` : `${label} ${outcome.value} / ${outcome.target}`;
    }
    case 'note':
      return `${shortened(outcome.title, 'Untitled')} ${outcome.index + 1}/${outcome.count}`;
    case 'scrolled':
      return `${outcome.down ? '↓' : '↑'} ${outcome.percent}%`;
    case 'read-only':
      return 'Read-only note';
    case 'nothing':
      return NOTHING_TEXT[outcome.missing];
  }
}

/** How far down the note the scroller is, 0 to 100. */
export function scrollPercent(scrollTop: number, scrollHeight: number, clientHeight: number): number {
  const range = scrollHeight - clientHeight;
  if (range <= 0) return 100;
  return Math.round(Math.min(1, Math.max(0, scrollTop / range)) * 100);
}
