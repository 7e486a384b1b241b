import { getSchema, type JSONContent } from '@tiptap/core';
import { prosemirrorJSONToYXmlFragment } from '@tiptap/y-tiptap';
import { IndexeddbPersistence } from 'y-indexeddb';
import * as Y from 'yjs';
import { editorExtensions } from '../../../../web/workspace/editor/kit';
import { addToCounter, ensureCounter } from '../../../../web/data/noteDocLayout';

const WORDS = ['boss', 'loot', 'route', 'north', 'gate', 'potion', 'armor', 'quest', 'level', 'skill', 'dragon', 'map'];

function sentence(start: number, words: number): string {
  return Array.from({ length: words }, (_, i) => WORDS[(start + i * 7) % WORDS.length]).join(' ');
}

const paragraph = (text: string): JSONContent => ({ type: 'paragraph', content: [{ type: 'text', text }] });

/**
 * A large note for the speed measurement: about `words` words of prose in
 * 40-word paragraphs, with `checklists` five-item checklists and `counters`
 * counters spread through it.
 */
export function bigNoteContent(words: number, checklists: number, counters: number): JSONContent {
  const content: JSONContent[] = [];
  const paragraphs = Math.ceil(words / 40);
  const widgets = checklists + counters;
  const every = Math.max(1, Math.floor(paragraphs / widgets));
  let placed = 0;
  for (let p = 0; p < paragraphs; p++) {
    if (p % 10 === 0)
      content.push({
        type: 'heading',
        attrs: { level: 2 },
        content: [{ type: 'text', text: `Section ${p / 10 + 1}` }],
      });
    content.push(paragraph(sentence(p, 40)));
    if (p % every === 0 && placed < widgets) {
      content.push(
        placed < checklists
          ? checklist(placed)
          : { type: 'counter', attrs: { id: `big-counter-${placed}`, label: `Counter ${placed}` } },
      );
      placed++;
    }
  }
  return { type: 'doc', content };
}

function checklist(index: number): JSONContent {
  return {
    type: 'taskList',
    content: Array.from({ length: 5 }, (_, i) => ({
      type: 'taskItem',
      attrs: { checked: i < index % 6 },
      content: [paragraph(`Task ${index}.${i} ${sentence(i, 3)}`)],
    })),
  };
}

/** Writes the big note into the note's own browser store, as if edited before. */
export async function storeBigNote(storeName: string, content: JSONContent): Promise<void> {
  const doc = new Y.Doc();
  const schema = getSchema(editorExtensions({ doc: null }));
  prosemirrorJSONToYXmlFragment(schema, content, doc.getXmlFragment('default'));
  for (const node of content.content ?? []) {
    if (node.type !== 'counter') continue;
    ensureCounter(doc, node.attrs!.id);
    addToCounter(doc, node.attrs!.id, 3);
  }
  const persistence = new IndexeddbPersistence(storeName, doc);
  await persistence.whenSynced;
  await persistence.destroy();
  doc.destroy();
}
