import { prosemirrorJSONToYXmlFragment, yXmlFragmentToProseMirrorRootNode } from '@tiptap/y-tiptap';
import * as Y from 'yjs';
import { noteDocName, type LocalCache } from '../../data/localCache';
import { loadStoredState, mergeCompacted } from '../../data/migrateNoteDoc';
import { addToCounter, counterValue, noteContent, noteCounters } from '../../data/noteDocLayout';
import type { NoteRecord } from '../../data/records';
import { plainTextOf } from '../editor/plainText';
import { seedContent } from '../editor/seed';
import { noteSchema, type NoteContent } from './noteMarkdown';

/**
 * A stored note as it would open in the editor. A note whose document was
 * never written here (its text came with the list) is read from its cached
 * text, one paragraph per line, as the editor would seed it.
 */
export async function readNoteContent(cache: LocalCache, note: NoteRecord): Promise<NoteContent> {
  const doc = new Y.Doc();
  try {
    Y.applyUpdate(doc, await loadStoredState(noteDocName(cache, note.id)));
    const fragment = noteContent(doc);
    if (fragment.length === 0) {
      const content = note.body.trim() ? seedContent(note.body) : [{ type: 'paragraph' }];
      return { title: note.title, doc: { type: 'doc', content }, counters: new Map() };
    }
    const counters = new Map<string, number>();
    for (const id of noteCounters(doc).keys()) counters.set(id, counterValue(doc, id));
    return { title: note.title, doc: yXmlFragmentToProseMirrorRootNode(fragment, noteSchema()).toJSON(), counters };
  } finally {
    doc.destroy();
  }
}

/**
 * Writes a new note's document to its own store, counters included, and
 * answers its whole state (for the upload queue) and its plain text.
 */
export async function writeNoteContent(
  cache: LocalCache,
  noteId: string,
  content: NoteContent,
): Promise<{ state: Uint8Array; text: string }> {
  const doc = new Y.Doc();
  try {
    doc.transact(() => {
      prosemirrorJSONToYXmlFragment(noteSchema(), content.doc, noteContent(doc));
      for (const [id, value] of content.counters) addToCounter(doc, id, value);
    });
    const state = Y.encodeStateAsUpdate(doc);
    await mergeCompacted(noteDocName(cache, noteId), state);
    return { state, text: plainTextOf(noteSchema().nodeFromJSON(content.doc)) };
  } finally {
    doc.destroy();
  }
}
