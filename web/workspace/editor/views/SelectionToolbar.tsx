import type { Editor } from '@tiptap/core';
import { NodeSelection } from '@tiptap/pm/state';
import { useEditorState } from '@tiptap/react';
import { BubbleMenu } from '@tiptap/react/menus';

const WIDGETS = new Set(['counter', 'slider']);

interface MarkButton {
  label: string;
  text: string;
  active: (editor: Editor) => boolean;
  toggle: (editor: Editor) => void;
}

const BUTTONS: MarkButton[] = [
  { label: 'Bold', text: 'B', active: (e) => e.isActive('bold'), toggle: (e) => e.chain().focus().toggleBold().run() },
  {
    label: 'Italic',
    text: 'I',
    active: (e) => e.isActive('italic'),
    toggle: (e) => e.chain().focus().toggleItalic().run(),
  },
  {
    label: 'Strikethrough',
    text: 'S',
    active: (e) => e.isActive('strike'),
    toggle: (e) => e.chain().focus().toggleStrike().run(),
  },
  {
    label: 'Inline code',
    text: '</>',
    active: (e) => e.isActive('code'),
    toggle: (e) => e.chain().focus().toggleCode().run(),
  },
  {
    label: 'Heading',
    text: 'H',
    active: (e) => e.isActive('heading', { level: 2 }),
    toggle: (e) => e.chain().focus().toggleHeading({ level: 2 }).run(),
  },
];

function showsFor(editor: Editor): boolean {
  const { selection } = editor.state;
  if (!editor.isEditable || selection.empty) return false;
  return !(selection instanceof NodeSelection && WIDGETS.has(selection.node.type.name));
}

/** Formatting buttons floating by a non-empty text selection. */
export function SelectionToolbar({ editor }: { editor: Editor }) {
  const active = useEditorState({ editor, selector: ({ editor: e }) => BUTTONS.map((button) => button.active(e)) });
  return (
    <BubbleMenu
      editor={editor}
      shouldShow={({ editor: e }) => showsFor(e)}
      className="tavrel-toolbar tavrel-selection-toolbar"
    >
      {BUTTONS.map((button, index) => (
        <button
          key={button.label}
          type="button"
          aria-label={button.label}
          title={button.label}
          aria-pressed={active[index]}
          // Pressing must not move focus out of the text, or the selection would be lost.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => button.toggle(editor)}
        >
          {button.text}
        </button>
      ))}
    </BubbleMenu>
  );
}
