import type { Editor } from '@tiptap/core';
import { useEditorState } from '@tiptap/react';
import { sortTableColumn } from '../columnSort';

const ACTIONS: { label: string; run: (editor: Editor) => void }[] = [
  { label: 'Sort column A→Z / low→high', run: (e) => sortTableColumn(e, 'asc') },
  { label: 'Sort column Z→A / high→low', run: (e) => sortTableColumn(e, 'desc') },
  { label: 'Add row below', run: (e) => e.chain().focus().addRowAfter().run() },
  { label: 'Add column right', run: (e) => e.chain().focus().addColumnAfter().run() },
  { label: 'Delete row', run: (e) => e.chain().focus().deleteRow().run() },
  { label: 'Delete column', run: (e) => e.chain().focus().deleteColumn().run() },
  { label: 'Delete table', run: (e) => e.chain().focus().deleteTable().run() },
];

/** Table actions, stuck to the editor's top while the cursor is in a table. */
export function TableToolbar({ editor }: { editor: Editor }) {
  const shown = useEditorState({
    editor,
    selector: ({ editor: e }) => e.isEditable && e.isFocused && e.isActive('table'),
  });
  if (!shown) return null;
  return (
    <div className="tavrel-toolbar tavrel-table-toolbar" role="toolbar" aria-label="Table">
      <span className="tavrel-toolbar-title">Table</span>
      {ACTIONS.map((action) => (
        <button
          key={action.label}
          type="button"
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => action.run(editor)}
        >
          {action.label}
        </button>
      ))}
    </div>
  );
}
