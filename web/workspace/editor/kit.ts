import type { AnyExtension } from '@tiptap/core';
import Collaboration from '@tiptap/extension-collaboration';
import { TaskItem } from '@tiptap/extension-list';
import { TableKit } from '@tiptap/extension-table';
import { Placeholder } from '@tiptap/extensions';
import StarterKit from '@tiptap/starter-kit';
import type * as Y from 'yjs';
import { CONTENT_FRAGMENT } from '../../data/noteDocLayout';
import { ActivityReporter } from './extensions/activityReporter';
import { Callout } from './extensions/callout';
import { Checklist } from './extensions/checklist';
import { Counter } from './extensions/counter';
import { RemoteCarets } from './extensions/remoteCarets';
import { SlashMenu } from './extensions/slashMenu';
import { Slider } from './extensions/slider';
import { TypedTextCaret } from './extensions/typedTextCaret';
import type { NotePresence } from './presence';

export const EMPTY_NOTE_PLACEHOLDER = 'Type / for checklists, counters, sliders, tables…';
export const EMPTY_BLOCK_PLACEHOLDER = 'Type / for widgets';

export interface KitOptions {
  /** The note document; null builds the schema only (tests, plain-text projection). */
  doc: Y.Doc | null;
  /** Id maker for new counters. */
  newId?: () => string;
  /** Presence of the open note, when it has one. */
  presence?: NotePresence | null;
}

/** Every extension of the note editor, bound to the document's "default" fragment. */
export function editorExtensions({ doc, newId, presence = null }: KitOptions): AnyExtension[] {
  const extensions: AnyExtension[] = [
    // The collaborative binding owns undo, so only the local user's changes are undone.
    StarterKit.configure({ undoRedo: false, link: { openOnClick: false, autolink: true, linkOnPaste: true } }),
    Checklist,
    TaskItem.configure({ nested: true }),
    TableKit.configure({ table: { resizable: false } }),
    Counter.configure({ doc, ...(newId ? { newId } : {}) }),
    Slider,
    Callout,
    Placeholder.configure({
      placeholder: ({ editor }) => (editor.isEmpty ? EMPTY_NOTE_PLACEHOLDER : EMPTY_BLOCK_PLACEHOLDER),
    }),
    SlashMenu,
    TypedTextCaret,
  ];
  if (doc) extensions.push(Collaboration.configure({ document: doc, field: CONTENT_FRAGMENT }));
  if (presence) {
    extensions.push(
      RemoteCarets.configure({ awareness: presence.awareness, myKey: presence.myKey }),
      ActivityReporter.configure({ setActivity: (patch) => presence.setActivity(patch) }),
    );
  }
  return extensions;
}
