// Counter steps are document edits like typing: the editor's undo (Ctrl+Z)
// covers this client's contributions in the counters map as well as the rich
// text. Other clients' contributions are never tracked, so an undo takes back
// only this client's own presses.
import type { Editor } from '@tiptap/core';
import { yUndoPluginKey } from '@tiptap/y-tiptap';
import type * as Y from 'yjs';
import { addToCounter, COUNTER_STEP_ORIGIN, noteCounters } from '../../data/noteDocLayout';

/** Closes the editor's current undo step, so the next edit is undone on its own. */
export function endUndoStep(editor: Editor): void {
  yUndoPluginKey.getState(editor.state)?.undoManager.stopCapturing();
}

/** One press on a counter of the editor's note, undone on its own, apart from typing or other presses. */
export function stepCounterInEditor(editor: Editor, doc: Y.Doc, counterId: string, amount: number): void {
  const undo = yUndoPluginKey.getState(editor.state)?.undoManager;
  // Both calls do nothing once done: the scope and origins are sets.
  undo?.addToScope(noteCounters(doc));
  undo?.addTrackedOrigin(COUNTER_STEP_ORIGIN);
  undo?.stopCapturing();
  addToCounter(doc, counterId, amount);
  undo?.stopCapturing();
}
