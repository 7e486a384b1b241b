import { describe, expect, it } from 'vitest';
import { getSchema } from '@tiptap/core';
import { editorExtensions } from '../kit';
import { checklistProgress } from './checklist';

const schema = getSchema(editorExtensions({ doc: null }));
const item = (checked: boolean, nested = false) => ({
  type: 'taskItem',
  attrs: { checked },
  content: [
    { type: 'paragraph' },
    ...(nested
      ? [
          {
            type: 'taskList',
            content: [{ type: 'taskItem', attrs: { checked: true }, content: [{ type: 'paragraph' }] }],
          },
        ]
      : []),
  ],
});

describe('checklistProgress', () => {
  it.each([
    ['three of four', [item(true), item(true), item(false), item(true)], { done: 3, total: 4, percent: 75 }],
    ['one of three rounds', [item(true), item(false), item(false)], { done: 1, total: 3, percent: 33 }],
    ['all done', [item(true)], { done: 1, total: 1, percent: 100 }],
    ['direct items only', [item(false, true)], { done: 0, total: 1, percent: 0 }],
  ])('%s', (_name, items, expected) => {
    const list = schema.nodeFromJSON({ type: 'taskList', content: items });
    expect(checklistProgress(list)).toEqual(expected);
  });
});
