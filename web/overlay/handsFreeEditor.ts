// The overlay's hands-free actions on the open note: ordinary editor
// transactions for checklist items and the counters' own per-client
// contributions, the same as the counter's buttons: undoable, synced like typing.
import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { counterValue } from '../data/noteDocLayout';
import { endUndoStep, stepCounterInEditor } from '../workspace/editor/counterSteps';
import type { EditorSurface } from '../workspace/editor/NoteEditor';
import {
  currentCounter,
  lastToUntick,
  nextToTick,
  type ChecklistEntry,
  type CounterEntry,
  type HandsFreeOutcome,
  type Span,
} from './handsFree';

export const FLASH_CLASS = 'ovl-hands-free-flash';
const FLASH_MS = 1000;

function spanOf(editor: Editor, pos: number): Span | null {
  const dom = editor.view.nodeDOM(pos);
  if (!(dom instanceof HTMLElement)) return null;
  const { top, bottom } = dom.getBoundingClientRect();
  return { top, bottom };
}

/** The note's checklist items and counters in reading order, where they are drawn. */
export function readBlocks(editor: Editor): { items: ChecklistEntry[]; counters: CounterEntry[] } {
  const items: ChecklistEntry[] = [];
  const counters: CounterEntry[] = [];
  editor.state.doc.descendants((node: PmNode, pos: number) => {
    const kind = node.type.name;
    if (kind !== 'taskItem' && kind !== 'counter') return true;
    const span = spanOf(editor, pos);
    if (span && kind === 'taskItem') {
      items.push({ ...span, pos, checked: Boolean(node.attrs.checked), text: node.firstChild?.textContent ?? '' });
    }
    if (span && kind === 'counter' && typeof node.attrs.id === 'string') {
      const target = typeof node.attrs.target === 'number' ? node.attrs.target : null;
      counters.push({ ...span, pos, id: node.attrs.id, label: String(node.attrs.label ?? ''), target });
    }
    return kind === 'taskItem'; // nested lists live inside items
  });
  return { items, counters };
}

function flash(editor: Editor, pos: number): void {
  const dom = editor.view.nodeDOM(pos);
  if (!(dom instanceof HTMLElement)) return;
  dom.classList.remove(FLASH_CLASS);
  void dom.offsetWidth; // restart the animation of a second press
  dom.classList.add(FLASH_CLASS);
  setTimeout(() => dom.classList.remove(FLASH_CLASS), FLASH_MS);
}

function setChecked(editor: Editor, item: ChecklistEntry, checked: boolean): void {
  const node = editor.state.doc.nodeAt(item.pos);
  if (!node) return;
  endUndoStep(editor);
  // Works while the view is read-only too (a locked overlay): only typing is blocked there.
  editor.view.dispatch(editor.state.tr.setNodeMarkup(item.pos, undefined, { ...node.attrs, checked }));
  endUndoStep(editor);
  flash(editor, item.pos);
}

export function tickItem(surface: EditorSurface, visible: Span, checked: boolean): HandsFreeOutcome {
  const { items } = readBlocks(surface.editor);
  const item = checked ? nextToTick(items, visible) : lastToUntick(items, visible);
  if (!item) return { kind: 'nothing', missing: checked ? 'unticked' : 'ticked' };
  setChecked(surface.editor, item, checked);
  return { kind: checked ? 'ticked' : 'unticked', text: item.text };
}

export function stepCounter(surface: EditorSurface, visible: Span, amount: 1 | -1): HandsFreeOutcome {
  const counter = currentCounter(readBlocks(surface.editor).counters, visible);
  if (!counter) return { kind: 'nothing', missing: 'counter' };
  stepCounterInEditor(surface.editor, surface.doc, counter.id, amount);
  flash(surface.editor, counter.pos);
  return {
    kind: 'counter',
    label: counter.label,
    value: counterValue(surface.doc, counter.id),
    target: counter.target,
  };
}
