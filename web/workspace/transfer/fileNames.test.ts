import { describe, expect, it } from 'vitest';
import { safeFileName, uniqueNamer } from './fileNames';

describe('file names from titles', () => {
  it.each([
    ['Boss route', 'Boss route'],
    ['a/b\\c:d*e?f"g<h>i|j', 'a-b-c-d-e-f-g-h-i-j'],
    ['  many   spaces\tand\nlines ', 'many spaces and lines'],
    ['...hidden.', 'hidden'],
    ['', 'Untitled'],
    ['   ', 'Untitled'],
    ['CON', 'CON_'],
    ['lpt1', 'lpt1_'],
    ['x'.repeat(100), 'x'.repeat(80)],
    ['🐉'.repeat(90), '🐉'.repeat(80)],
  ])('%j becomes %j', (title, name) => {
    expect(safeFileName(title)).toBe(name);
  });

  it('numbers names already taken in the folder, ignoring case', () => {
    const name = uniqueNamer();
    expect(['Route', 'route', 'Route', 'Other'].map((title) => name(title, '.md'))).toEqual([
      'Route.md',
      'route (2).md',
      'Route (3).md',
      'Other.md',
    ]);
  });
});
