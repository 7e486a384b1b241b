import { describe, expect, it } from 'vitest';
import { getSchema } from '@tiptap/core';
import { plainTextOf } from './plainText';
import { editorExtensions } from './kit';

const schema = getSchema(editorExtensions({ doc: null }));
const p = (text = '') => ({ type: 'paragraph', content: text ? [{ type: 'text', text }] : [] });

describe('plainTextOf', () => {
  it.each([
    ['empty note', [p()], ''],
    ['two paragraphs', [p('a'), p('b')], 'a\nb'],
    [
      'heading then a one-item checklist',
      [
        { type: 'heading', attrs: { level: 2 }, content: [{ type: 'text', text: 'Boss' }] },
        { type: 'taskList', content: [{ type: 'taskItem', attrs: { checked: false }, content: [p('Loot')] }] },
      ],
      'Boss\n\n\nLoot',
    ],
    ['counter between paragraphs', [p('a'), { type: 'counter', attrs: { id: 'c1' } }, p('b')], 'a\n\nb'],
    ['empty paragraph in the middle', [p('a'), p(), p('b')], 'a\n\nb'],
  ])('%s', (_name, content, expected) => {
    const doc = schema.nodeFromJSON({ type: 'doc', content });
    expect(plainTextOf(doc)).toBe(expected);
  });
});
