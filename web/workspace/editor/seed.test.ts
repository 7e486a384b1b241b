import { describe, expect, it } from 'vitest';
import { seedContent, shouldSeed } from './seed';

describe('shouldSeed', () => {
  const base = { editable: true, hadRemote: false, seedText: 'hello', editorEmpty: true };
  it.each([
    [{}, true],
    [{ editable: false }, false],
    [{ hadRemote: true }, false],
    [{ seedText: '  \n ' }, false],
    [{ editorEmpty: false }, false],
  ])('%j', (patch, expected) => expect(shouldSeed({ ...base, ...patch })).toBe(expected));
});

describe('seedContent', () => {
  it('makes one paragraph per line, empty lines included', () => {
    expect(seedContent('a\n\nb')).toEqual([
      { type: 'paragraph', content: [{ type: 'text', text: 'a' }] },
      { type: 'paragraph' },
      { type: 'paragraph', content: [{ type: 'text', text: 'b' }] },
    ]);
  });
});
