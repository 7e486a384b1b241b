import type { CommandProps } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';

/**
 * After inserting a block without editable text (a counter, a slider), puts
 * the cursor into the text block that follows it, adding an empty paragraph
 * when none does. Left on the block itself, the selection would let the next
 * keystroke replace the new block.
 */
export function continueAfterInsertedBlock({ tr, dispatch }: CommandProps): boolean {
  const { selection } = tr;
  if (selection instanceof TextSelection) return true;
  const after = selection.to;
  const next = tr.doc.resolve(after).nodeAfter;
  if (!next || !next.isTextblock) {
    const paragraph = tr.doc.type.schema.nodes.paragraph;
    if (!paragraph) return true;
    tr.insert(after, paragraph.create());
  }
  if (dispatch) tr.setSelection(TextSelection.near(tr.doc.resolve(after + 1))).scrollIntoView();
  return true;
}
