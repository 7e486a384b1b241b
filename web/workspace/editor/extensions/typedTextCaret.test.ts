import { describe, expect, it } from 'vitest';
import { Schema } from '@tiptap/pm/model';
import { EditorState, TextSelection } from '@tiptap/pm/state';
import { mendTypedCaret } from './typedTextCaret';

const schema = new Schema({
  nodes: { doc: { content: 'paragraph+' }, paragraph: { content: 'text*' }, text: {} },
});

/** "Strength build" and an empty line after it, the caret in the empty line (17). */
function newLine(): EditorState {
  const doc = schema.node('doc', null, [
    schema.node('paragraph', null, [schema.text('Strength build')]),
    schema.node('paragraph'),
  ]);
  return EditorState.create({ doc, selection: TextSelection.create(doc, 17) });
}

describe('mendTypedCaret', () => {
  it.each([
    { case: 'the page reports the caret before the typed key', from: 17, to: 17, reported: 17, after: 18 },
    { case: 'the page reports the caret after the typed key', from: 17, to: 17, reported: 18, after: null },
    { case: 'the key replaces a selection', from: 3, to: 9, reported: 3, after: null },
    { case: 'the key lands away from the caret', from: 5, to: 5, reported: 5, after: null },
  ])('$case', ({ from, to, reported, after }) => {
    const state = newLine();
    const typed = state.tr.insertText('/', from, to);
    typed.setSelection(TextSelection.create(typed.doc, reported));
    const mended = mendTypedCaret(state, from, to, '/', typed);
    expect(mended ? mended.selection.head : null).toBe(after);
  });
});
