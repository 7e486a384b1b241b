// The overlay panel's answer to the hands-free hotkeys: the host passes each
// press on as a "hands-free" event; the panel acts on the note it shows and
// shows a short line saying what happened.
import { useEffect, useRef, useState, type RefObject } from 'react';
import type { HandsFreeAction } from '../data/host';
import { useHostEvent } from '../data/hostHooks';
import type { EditorSurface } from '../workspace/editor/NoteEditor';
import { feedbackLine, scrollPercent, stepNote, type HandsFreeOutcome, type Span } from './handsFree';
import { stepCounter, tickItem } from './handsFreeEditor';

/** How long the feedback line stays. */
export const FEEDBACK_MS = 1200;

export interface HandsFreeTarget {
  /** The open note's editor and document; null while none is open. */
  surface: EditorSurface | null;
  /** The element that scrolls the note. */
  scroller: RefObject<HTMLElement | null>;
  canEdit: boolean;
  /** The notes of the shown note's folder, in the folder's order. */
  notes: readonly { id: string; title: string }[] | undefined;
  noteId: string | null;
  chooseNote: (noteId: string) => void;
}

export interface Feedback {
  text: string;
  /** Changes with every action, so a repeated line shows again. */
  serial: number;
}

const EDITS = new Set<HandsFreeAction>(['tickNext', 'untickLast', 'counterUp', 'counterDown']);

function visibleSpan(scroller: HTMLElement): Span {
  const { top, bottom } = scroller.getBoundingClientRect();
  return { top, bottom };
}

function scroll(scroller: HTMLElement, down: boolean): HandsFreeOutcome {
  // About a third of the overlay's height per press, at once: the line follows the new place.
  const step = Math.round(window.innerHeight / 3);
  scroller.scrollBy({ top: down ? step : -step, behavior: 'instant' });
  return {
    kind: 'scrolled',
    down,
    percent: scrollPercent(scroller.scrollTop, scroller.scrollHeight, scroller.clientHeight),
  };
}

function perform(action: HandsFreeAction, target: HandsFreeTarget): HandsFreeOutcome {
  const { surface, canEdit, notes, noteId } = target;
  const scroller = target.scroller.current;
  if (action === 'nextNote' || action === 'previousNote') {
    const next = notes && noteId ? stepNote(notes, noteId, action === 'nextNote' ? 1 : -1) : null;
    if (!next) return { kind: 'nothing', missing: 'note' };
    if (next.note.id !== noteId) target.chooseNote(next.note.id);
    return { kind: 'note', title: next.note.title, index: next.index, count: next.count };
  }
  if (!surface || !scroller) return { kind: 'nothing', missing: 'note' };
  if (action === 'scrollDown' || action === 'scrollUp') return scroll(scroller, action === 'scrollDown');
  if (EDITS.has(action) && !canEdit) return { kind: 'read-only' };
  const visible = visibleSpan(scroller);
  if (action === 'tickNext' || action === 'untickLast') return tickItem(surface, visible, action === 'tickNext');
  return stepCounter(surface, visible, action === 'counterUp' ? 1 : -1);
}

/** Acts on every "hands-free" event; gives the line to show, or null. */
export function useHandsFree(target: HandsFreeTarget): Feedback | null {
  const [feedback, setFeedback] = useState<Feedback | null>(null);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const serial = useRef(0);

  useHostEvent('hands-free', ({ action }) => {
    const text = feedbackLine(perform(action, target));
    setFeedback({ text, serial: ++serial.current });
    clearTimeout(hideTimer.current);
    hideTimer.current = setTimeout(() => setFeedback(null), FEEDBACK_MS);
  });
  useEffect(() => () => clearTimeout(hideTimer.current), []);
  return feedback;
}
