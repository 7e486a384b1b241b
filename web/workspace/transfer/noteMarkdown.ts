import { Extension, getSchema, type AnyExtension, type JSONContent, type MarkdownToken } from '@tiptap/core';
import { MarkdownManager } from '@tiptap/markdown';
import type { Schema } from '@tiptap/pm/model';
import { Marked, type marked } from 'marked';
import { editorExtensions } from '../editor/kit';
import { seedContent } from '../editor/seed';
import { COUNTER_VALUE_ATTR, withMarkdownForms } from './markdownBlocks';

/** A note as it travels through Markdown: its title, its document and its counters' values. */
export interface NoteContent {
  title: string;
  /** The document as ProseMirror JSON (type "doc"). */
  doc: JSONContent;
  /** Counter id → value. */
  counters: Map<string, number>;
}

/*
 * Constructs the editor has no block for are kept as their own text: an image
 * stays "![alt](address)", a block of HTML stays its markup, shown as text.
 */
const ImageAsText = Extension.create({
  name: 'imageAsText',
  markdownTokenName: 'image',
  parseMarkdown: (token: MarkdownToken, helpers) => helpers.createTextNode(token.raw ?? ''),
});

const HtmlBlockAsText = Extension.create({
  name: 'htmlBlockAsText',
  markdownTokenName: 'html',
  parseMarkdown: (token: MarkdownToken, helpers) => {
    const text = (token.raw ?? '').trim();
    return text ? helpers.createNode('paragraph', {}, [helpers.createTextNode(text)]) : [];
  },
});

interface Converter {
  schema: Schema;
  manager: MarkdownManager;
}

let converter: Converter | null = null;

/** One converter per page, over the editor's own schema. Its own marked instance keeps the shared one clean. */
function noteConverter(): Converter {
  if (!converter) {
    const extensions: AnyExtension[] = withMarkdownForms(editorExtensions({ doc: null }));
    converter = {
      schema: getSchema(extensions),
      manager: new MarkdownManager({
        // A Marked instance offers everything the manager uses of the shared one.
        marked: new Marked() as unknown as typeof marked,
        extensions: [...extensions, ImageAsText, HtmlBlockAsText],
      }),
    };
  }
  return converter;
}

/** The editor's schema, as the conversion reads and writes it. */
export function noteSchema(): Schema {
  return noteConverter().schema;
}

function visit(node: JSONContent, action: (node: JSONContent) => void): void {
  action(node);
  node.content?.forEach((child) => visit(child, action));
}

const heading = (text: string): JSONContent => ({
  type: 'heading',
  attrs: { level: 1 },
  content: text ? [{ type: 'text', text }] : [],
});

/** The note as a Markdown file: its title as the first heading, then the document. */
export function noteToMarkdown(note: NoteContent): string {
  const doc = structuredClone(note.doc);
  visit(doc, (node) => {
    if (node.type === 'counter') {
      const id = String(node.attrs?.id ?? '');
      node.attrs = { ...node.attrs, [COUNTER_VALUE_ATTR]: note.counters.get(id) ?? 0 };
    }
  });
  const body = noteConverter().manager.serialize({
    type: 'doc',
    content: [heading(note.title), ...(doc.content ?? [])],
  });
  return `${body.trimEnd()}\n`;
}

const textOf = (node: JSONContent): string => node.text ?? (node.content ?? []).map(textOf).join('');

/**
 * A note from a Markdown file. Its title is a leading level-1 heading (taken
 * out of the text), else the first heading, else the file's name. Text the
 * editor cannot hold as parsed is kept as plain paragraphs.
 */
export function markdownToNote(markdown: string, fileName: string, newId: () => string): NoteContent {
  const { manager, schema } = noteConverter();
  let doc = manager.parse(markdown.replace(/^\uFEFF/, ''));
  if (!isValidDoc(schema, doc)) doc = plainDoc(markdown);
  const blocks = [...(doc.content ?? [])];
  const first = blocks[0];
  let title = '';
  if (first?.type === 'heading' && first.attrs?.level === 1 && textOf(first).trim()) {
    title = textOf(blocks.shift()!).trim();
  } else {
    const firstHeading = blocks.find((block) => block.type === 'heading' && textOf(block).trim());
    title = firstHeading ? textOf(firstHeading).trim() : '';
  }
  const counters = new Map<string, number>();
  const content: JSONContent = { type: 'doc', content: blocks.length > 0 ? blocks : [{ type: 'paragraph' }] };
  visit(content, (node) => {
    if (node.type !== 'counter') return;
    const { [COUNTER_VALUE_ATTR]: value, ...attrs } = node.attrs ?? {};
    const id = newId();
    node.attrs = { ...attrs, id };
    counters.set(id, typeof value === 'number' && Number.isFinite(value) ? value : 0);
  });
  return { title: title || titleFromFileName(fileName), doc: content, counters };
}

/** A note from a plain-text file: one paragraph per line, titled by the file's name. */
export function textToNote(text: string, fileName: string): NoteContent {
  return { title: titleFromFileName(fileName), doc: plainDoc(text), counters: new Map() };
}

function plainDoc(text: string): JSONContent {
  return { type: 'doc', content: seedContent(text.replace(/^\uFEFF/, '').replace(/\n+$/, '')) };
}

function isValidDoc(schema: Schema, doc: JSONContent): boolean {
  try {
    schema.nodeFromJSON(doc).check();
    return true;
  } catch {
    return false;
  }
}

/** "Boss notes.md" → "Boss notes"; folders in the name are dropped. */
export function titleFromFileName(fileName: string): string {
  const base = fileName.split(/[\\/]/).pop() ?? '';
  return base.replace(/\.(md|markdown|txt)$/i, '').trim();
}
