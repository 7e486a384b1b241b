import { Extension } from '@tiptap/core';
import { Plugin, PluginKey, TextSelection, type EditorState, type Transaction } from '@tiptap/pm/state';

const typedTextCaretKey = new PluginKey('typedTextCaret');

/**
 * The transaction for text typed at a collapsed caret, with the caret after
 * that text when the page reported it before the text. Chromium leaves its
 * caret in front of the first character typed into a block whose selection
 * the editor has just set (a new line after Enter) when the key comes before
 * the page had a free moment, e.g. keys queued behind a long re-render: read
 * as it is, the next keys would land before that character. Null when the
 * transaction needs no mending.
 */
export function mendTypedCaret(
  state: EditorState,
  from: number,
  to: number,
  text: string,
  typed: Transaction,
): Transaction | null {
  const { selection } = state;
  const caretBeforeText = typed.selection.empty && typed.selection.head === from;
  if (from !== to || !selection.empty || selection.head !== from || !caretBeforeText || text.length === 0) return null;
  return typed.setSelection(TextSelection.create(typed.doc, from + text.length));
}

/** Keeps the caret after typed text; runs after every input rule had its turn. */
export const TypedTextCaret = Extension.create({
  name: 'typedTextCaret',
  priority: 1,

  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: typedTextCaretKey,
        props: {
          handleTextInput(view, from, to, text, typed) {
            if (view.composing || !typed) return false;
            const mended = mendTypedCaret(view.state, from, to, text, typed());
            if (!mended) return false;
            view.dispatch(mended);
            return true;
          },
        },
      }),
    ];
  },
});
