import type { Editor } from '@tiptap/core';

export type SlashGroup = 'Widgets' | 'Text' | 'Blocks';

/** One entry of the "/" menu. */
export interface SlashItem {
  group: SlashGroup;
  title: string;
  hint: string;
  icon: string;
  keywords: string;
  run: (editor: Editor) => void;
}

const chain = (editor: Editor) => editor.chain().focus();

export const SLASH_ITEMS: readonly SlashItem[] = [
  {
    group: 'Widgets',
    title: 'Checklist',
    hint: 'To-dos with a progress bar',
    icon: '☑',
    keywords: 'todo task check progress',
    run: (e) => chain(e).toggleTaskList().run(),
  },
  {
    group: 'Widgets',
    title: 'Counter',
    hint: 'Tap +/−, optionally out of a goal',
    icon: '#',
    keywords: 'count tally number kills deaths',
    run: (e) => chain(e).insertCounter().run(),
  },
  {
    group: 'Widgets',
    title: 'Table',
    hint: 'Sortable rows and columns',
    icon: '▦',
    keywords: 'grid sort spreadsheet',
    run: (e) => chain(e).insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run(),
  },
  {
    group: 'Widgets',
    title: 'Callout',
    hint: 'Info, tip or warning box',
    icon: 'ℹ️',
    keywords: 'note box info tip warning hint danger caution',
    run: (e) => chain(e).insertCallout('info').run(),
  },
  {
    group: 'Text',
    title: 'Text',
    hint: 'Plain paragraph',
    icon: '¶',
    keywords: 'paragraph',
    run: (e) => chain(e).setParagraph().run(),
  },
  {
    group: 'Text',
    title: 'Heading 1',
    hint: 'Big section title',
    icon: 'H1',
    keywords: 'title h1',
    run: (e) => chain(e).setHeading({ level: 1 }).run(),
  },
  {
    group: 'Text',
    title: 'Heading 2',
    hint: 'Medium title',
    icon: 'H2',
    keywords: 'subtitle h2',
    run: (e) => chain(e).setHeading({ level: 2 }).run(),
  },
  {
    group: 'Text',
    title: 'Heading 3',
    hint: 'Small title',
    icon: 'H3',
    keywords: 'h3',
    run: (e) => chain(e).setHeading({ level: 3 }).run(),
  },
  {
    group: 'Blocks',
    title: 'Bullet list',
    hint: 'Simple list',
    icon: '•',
    keywords: 'unordered ul',
    run: (e) => chain(e).toggleBulletList().run(),
  },
  {
    group: 'Blocks',
    title: 'Numbered list',
    hint: 'Steps in order',
    icon: '1.',
    keywords: 'ordered ol steps',
    run: (e) => chain(e).toggleOrderedList().run(),
  },
  {
    group: 'Blocks',
    title: 'Quote',
    hint: 'Quoted text',
    icon: '❝',
    keywords: 'blockquote',
    run: (e) => chain(e).toggleBlockquote().run(),
  },
  {
    group: 'Blocks',
    title: 'Code',
    hint: 'Monospace block',
    icon: '</>',
    keywords: 'code snippet',
    run: (e) => chain(e).toggleCodeBlock().run(),
  },
  {
    group: 'Blocks',
    title: 'Divider',
    hint: 'Horizontal line',
    icon: '—',
    keywords: 'hr rule separator',
    run: (e) => chain(e).setHorizontalRule().run(),
  },
];

/** Longest query that still shows the menu (even if only "No matching blocks"). */
export const MAX_SLASH_QUERY = 12;

/** Items whose "title keywords" text contains the lower-cased, trimmed query. */
export function filterSlashItems(query: string, items: readonly SlashItem[] = SLASH_ITEMS): SlashItem[] {
  const needle = query.toLowerCase().trim();
  if (!needle) return [...items];
  return items.filter((item) => `${item.title} ${item.keywords}`.toLowerCase().includes(needle));
}
