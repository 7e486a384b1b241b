import { getSchema, type JSONContent } from '@tiptap/core';
import { describe, expect, it } from 'vitest';
import { editorExtensions } from '../editor/kit';
import { markdownToNote, noteToMarkdown, textToNote, titleFromFileName } from './noteMarkdown';

const schema = getSchema(editorExtensions({ doc: null }));

const text = (value: string, ...marks: { type: string; attrs?: Record<string, unknown> }[]): JSONContent =>
  marks.length ? { type: 'text', text: value, marks } : { type: 'text', text: value };
const p = (...content: JSONContent[]): JSONContent => ({ type: 'paragraph', content });
const h = (level: number, value: string): JSONContent => ({
  type: 'heading',
  attrs: { level },
  content: [text(value)],
});
const task = (checked: boolean, value: string, ...nested: JSONContent[]): JSONContent => ({
  type: 'taskItem',
  attrs: { checked },
  content: [p(text(value)), ...nested],
});
const cell = (type: 'tableHeader' | 'tableCell', value: string): JSONContent => ({ type, content: [p(text(value))] });
const row = (type: 'tableHeader' | 'tableCell', ...values: string[]): JSONContent => ({
  type: 'tableRow',
  content: values.map((value) => cell(type, value)),
});
const item = (value: string): JSONContent => ({ type: 'listItem', content: [p(text(value))] });

/** The document as the editor's schema would store it: defaults filled in, so two forms compare equal. */
const stored = (content: JSONContent[]) => schema.nodeFromJSON({ type: 'doc', content }).toJSON();

function counterIds(): () => string {
  let next = 0;
  return () => `c${++next}`;
}

/** Export, then import: the document, title and counter values that come back. */
function roundTrip(content: JSONContent[], counters = new Map<string, number>()) {
  const markdown = noteToMarkdown({ title: 'Boss notes', doc: { type: 'doc', content }, counters });
  return { markdown, note: markdownToNote(markdown, 'ignored.md', counterIds()) };
}

describe('a note through Markdown and back', () => {
  it.each<[string, JSONContent[], string]>([
    ['paragraph', [p(text('Just text'))], 'Just text'],
    ['heading levels', [h(1, 'One'), h(2, 'Two'), h(3, 'Three')], '## Two'],
    ['bold', [p(text('a '), text('strong', { type: 'bold' }))], '**strong**'],
    ['italic', [p(text('an '), text('aside', { type: 'italic' }))], '*aside*'],
    ['strike', [p(text('gone', { type: 'strike' }))], '~~gone~~'],
    ['underline', [p(text('under', { type: 'underline' }))], 'under'],
    ['inline code', [p(text('x = 1', { type: 'code' }))], '`x = 1`'],
    [
      'link',
      [p(text('wiki', { type: 'link', attrs: { href: 'https://example.com/boss' } }))],
      '[wiki](https://example.com/boss)',
    ],
    ['hard break', [p(text('one'), { type: 'hardBreak' }, text('two'))], 'one'],
    ['characters Markdown would read as syntax', [p(text('2 * 3 = 6 and # not a heading'))], '2'],
    ['bullet list', [{ type: 'bulletList', content: [item('a'), item('b')] }], '- a'],
    [
      'numbered list',
      [{ type: 'orderedList', attrs: { start: 1 }, content: [item('first'), item('second')] }],
      '1. first',
    ],
    ['checklist', [{ type: 'taskList', content: [task(false, 'Loot'), task(true, 'Boss')] }], '- [ ] Loot\n- [x] Boss'],
    [
      'nested checklist',
      [{ type: 'taskList', content: [task(true, 'Phase 1', { type: 'taskList', content: [task(false, 'Dodge')] })] }],
      '  - [ ] Dodge',
    ],
    [
      'table with a header row',
      [{ type: 'table', content: [row('tableHeader', 'Boss', 'Tries'), row('tableCell', 'Malenia', '40')] }],
      '| Malenia',
    ],
    ['blockquote', [{ type: 'blockquote', content: [p(text('Quoted'))] }], '> Quoted'],
    ['code block', [{ type: 'codeBlock', attrs: { language: 'js' }, content: [text('let x = 1;\nx++;')] }], '```js'],
    ['empty paragraph between blocks', [p(text('a')), { type: 'paragraph' }, p(text('b'))], 'a'],
    ['divider', [p(text('above')), { type: 'horizontalRule' }, p(text('below'))], '---'],
    [
      'info callout',
      [{ type: 'callout', attrs: { variant: 'info' }, content: [p(text('Heads up'))] }],
      '> [!NOTE]\n> Heads up',
    ],
    [
      'tip callout of two blocks',
      [{ type: 'callout', attrs: { variant: 'tip' }, content: [p(text('One')), p(text('Two'))] }],
      '> [!TIP]',
    ],
    [
      'warning callout',
      [{ type: 'callout', attrs: { variant: 'warning' }, content: [p(text('Lava'))] }],
      '> [!WARNING]',
    ],
    [
      'slider',
      [{ type: 'slider', attrs: { label: 'Map cleared', value: 40, min: 0, max: 100, unit: '%' } }],
      'Map cleared: 40 % (0 to 100) <!-- slider -->',
    ],
    [
      'slider without unit',
      [{ type: 'slider', attrs: { label: 'Level', value: 7, min: 1, max: 60, unit: '' } }],
      'Level: 7 (1 to 60)',
    ],
  ])('%s', (_name, content, expected) => {
    const { markdown, note } = roundTrip(content);
    expect(markdown).toContain(expected);
    expect(note.title).toBe('Boss notes');
    expect(stored(note.doc.content!)).toEqual(stored(content));
  });

  it('keeps counters with their goal and value as readable lines', () => {
    const content = [
      { type: 'counter', attrs: { id: 'old-1', label: 'Deaths', target: 20 } },
      { type: 'counter', attrs: { id: 'old-2', label: 'Runes', target: null } },
    ];
    const { markdown, note } = roundTrip(
      content,
      new Map([
        ['old-1', 12],
        ['old-2', -3],
      ]),
    );
    expect(markdown).toContain('Deaths: 12 / 20 <!-- counter -->\n');
    expect(markdown).toContain('Runes: -3 <!-- counter -->\n');
    // Imported counters get ids of their own, and their values go with them.
    expect(stored(note.doc.content!)).toEqual(
      stored([
        { type: 'counter', attrs: { id: 'c1', label: 'Deaths', target: 20 } },
        { type: 'counter', attrs: { id: 'c2', label: 'Runes', target: null } },
      ]),
    );
    expect([...note.counters]).toEqual([
      ['c1', 12],
      ['c2', -3],
    ]);
  });

  it('brings back a note holding every kind of block as the same document', () => {
    const content: JSONContent[] = [
      h(2, 'Phase one'),
      p(
        text('Bait the '),
        text('waterfowl', { type: 'bold' }),
        text(' dance, see '),
        text('guide', { type: 'link', attrs: { href: 'https://example.com' } }),
      ),
      { type: 'taskList', content: [task(true, 'Get the bell'), task(false, 'Summon help')] },
      { type: 'counter', attrs: { id: 'k', label: 'Deaths', target: 50 } },
      { type: 'slider', attrs: { label: 'HP', value: 30, min: 0, max: 100, unit: '%' } },
      { type: 'callout', attrs: { variant: 'warning' }, content: [p(text('Phase two heals her'))] },
      {
        type: 'table',
        content: [row('tableHeader', 'Try', 'Result'), row('tableCell', '1', 'died'), row('tableCell', '2', 'won')],
      },
      { type: 'bulletList', content: [item('frost pots')] },
      { type: 'orderedList', attrs: { start: 1 }, content: [item('dodge'), item('hit')] },
      { type: 'blockquote', content: [p(text('Let me solo her'))] },
      { type: 'codeBlock', attrs: { language: null }, content: [text('build: bleed')] },
      { type: 'horizontalRule' },
      p(text('end')),
    ];
    const { note } = roundTrip(content, new Map([['k', 33]]));
    const expected = structuredClone(content);
    expected[3].attrs!.id = 'c1';
    expect(stored(note.doc.content!)).toEqual(stored(expected));
    expect([...note.counters]).toEqual([['c1', 33]]);
  });
});

describe('reading Markdown written elsewhere', () => {
  it.each<[string, string, string, JSONContent[]]>([
    ['title from a leading level-1 heading', '# Strats\n\nText', 'Strats', [p(text('Text'))]],
    ['title from the first heading further down', 'Intro\n\n## Builds\n', 'Builds', [p(text('Intro')), h(2, 'Builds')]],
    ['title from the file name without headings', 'Just text', 'guide', [p(text('Just text'))]],
    [
      'an image kept as its Markdown text',
      '![map](https://example.com/map.png)',
      'guide',
      [p(text('![map](https://example.com/map.png)'))],
    ],
    ['a block of HTML kept as text', '<div class="x">raw</div>', 'guide', [p(text('<div class="x">raw</div>'))]],
    [
      'an unknown alert kept as a quote',
      '> [!BOSS]\n> Malenia',
      'guide',
      [{ type: 'blockquote', content: [p(text('[!BOSS]\nMalenia'))] }],
    ],
    ['a plain line that looks like a counter stays text', 'Score: 3 / 4', 'guide', [p(text('Score: 3 / 4'))]],
  ])('%s', (_name, markdown, title, content) => {
    const note = markdownToNote(markdown, 'notes/guide.md', counterIds());
    expect(note.title).toBe(title);
    expect(stored(note.doc.content!)).toEqual(stored(content));
  });

  it('reads a text file as one paragraph per line, titled by its name', () => {
    const note = textToNote('# not a heading\n\nsecond\n', 'Route.txt');
    expect(note.title).toBe('Route');
    expect(stored(note.doc.content!)).toEqual(
      stored([p(text('# not a heading')), { type: 'paragraph' }, p(text('second'))]),
    );
  });

  it.each([
    ['Boss notes.md', 'Boss notes'],
    ['zip/folder/Route.MARKDOWN', 'Route'],
    ['C:\\notes\\list.txt', 'list'],
  ])('titles %s as %s', (fileName, title) => {
    expect(titleFromFileName(fileName)).toBe(title);
  });
});
