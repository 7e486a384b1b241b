// @vitest-environment jsdom
import { Editor } from '@tiptap/core';
import { afterEach, describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { addToCounter, counterValue, noteCounters } from '../../data/noteDocLayout';
import { editorExtensions } from './kit';
import { stepCounterInEditor } from './counterSteps';

const editors: Editor[] = [];

afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy();
});

/** An editor over a note with one counter and a line of text, and nothing to undo yet. */
function noteWithCounter() {
  const doc = new Y.Doc();
  const editor = new Editor({
    element: document.createElement('div'),
    extensions: editorExtensions({ doc, newId: () => 'c1' }),
  });
  editors.push(editor);
  editor.commands.insertCounter('Deaths');
  editor.commands.insertContent('route');
  const own = () => noteCounters(doc).get('c1')?.get(String(doc.clientID));
  return { doc, editor, own };
}

describe("the editor's undo over counter steps", () => {
  it('takes back one press at a time, newest first, after typing and before it', () => {
    const { doc, editor } = noteWithCounter();
    stepCounterInEditor(editor, doc, 'c1', 1);
    stepCounterInEditor(editor, doc, 'c1', 1);
    editor.commands.insertContent(' two');
    stepCounterInEditor(editor, doc, 'c1', -1);
    expect(counterValue(doc, 'c1')).toBe(1);

    editor.commands.undo();
    expect(counterValue(doc, 'c1')).toBe(2);
    expect(editor.getText()).toContain('route two');
    editor.commands.undo();
    expect(editor.getText()).not.toContain('two');
    expect(counterValue(doc, 'c1')).toBe(2);
    editor.commands.undo();
    expect(counterValue(doc, 'c1')).toBe(1);
    editor.commands.redo();
    expect(counterValue(doc, 'c1')).toBe(2);
  });

  it("never undoes another client's presses, and keeps its own under its client id", () => {
    const { doc, editor, own } = noteWithCounter();
    const peer = new Y.Doc();
    Y.applyUpdate(peer, Y.encodeStateAsUpdate(doc));
    addToCounter(peer, 'c1', 5);
    Y.applyUpdate(doc, Y.encodeStateAsUpdate(peer), 'remote');
    stepCounterInEditor(editor, doc, 'c1', 1);
    expect(counterValue(doc, 'c1')).toBe(6);

    editor.commands.undo();
    expect(counterValue(doc, 'c1')).toBe(5);
    expect(own()).toBeUndefined();
    editor.commands.undo();
    expect(counterValue(doc, 'c1')).toBe(5);
    expect(noteCounters(doc).get('c1')?.get(String(peer.clientID))).toBe(5);
  });

  it('leaves the counter itself when its first press is undone', () => {
    const { doc, editor } = noteWithCounter();
    noteCounters(doc).delete('c1'); // a counter whose map has not arrived yet
    stepCounterInEditor(editor, doc, 'c1', 1);
    editor.commands.undo();
    expect(noteCounters(doc).has('c1')).toBe(true);
    expect(counterValue(doc, 'c1')).toBe(0);
  });
});
