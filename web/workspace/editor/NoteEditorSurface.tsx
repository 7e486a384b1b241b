import { useEffect, useMemo } from 'react';
import type { Editor } from '@tiptap/core';
import { EditorContent, useEditor } from '@tiptap/react';
import { editorExtensions } from './kit';
import { presenceOf, type OpenNote } from './openNote';
import { seedContent, shouldSeed } from './seed';
import { SelectionToolbar } from './views/SelectionToolbar';
import { TableToolbar } from './views/TableToolbar';
import { TypingIndicator } from './views/TypingIndicator';
import './editor.css';

export interface NoteEditorSurfaceProps {
  note: OpenNote;
  editable: boolean;
  seedText: string;
  /** The note was made on this device and never reached the cloud. */
  neverSynced: boolean;
  newId: () => string;
  /** Receives the editor once created and null when it goes. */
  onEditor?: (editor: Editor | null) => void;
}

/** The editor bound to one open note; created once per note, `editable` switched in place. */
export function NoteEditorSurface({ note, editable, seedText, neverSynced, newId, onEditor }: NoteEditorSurfaceProps) {
  const presence = useMemo(() => presenceOf(note), [note]);
  const editor = useEditor(
    {
      extensions: editorExtensions({ doc: note.doc, newId, presence }),
      editable,
      immediatelyRender: true,
      shouldRerenderOnTransaction: false,
      editorProps: { attributes: { class: 'tavrel-prose', 'aria-label': 'Note content' } },
      onCreate: ({ editor: created }) => {
        const seed = shouldSeed({
          editable,
          seedText,
          editorEmpty: created.isEmpty,
          cloudState: note.cloudState,
          neverSynced,
        });
        if (seed) created.commands.setContent(seedContent(seedText));
      },
    },
    [note],
  );

  useEffect(() => {
    if (editor.isEditable !== editable) editor.setEditable(editable);
  }, [editor, editable]);

  useEffect(() => {
    onEditor?.(editor);
    return () => onEditor?.(null);
  }, [editor, onEditor]);

  return (
    <div className="tavrel-editor">
      <TableToolbar editor={editor} />
      <EditorContent editor={editor} />
      <SelectionToolbar editor={editor} />
      {presence && <TypingIndicator awareness={presence.awareness} myKey={presence.myKey} />}
    </div>
  );
}
