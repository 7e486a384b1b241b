import { describe, expect, it } from 'vitest';
import { numericValue, sortKeys } from './columnSort';

describe('sortKeys', () => {
  it.each([
    [['10', '9', '', 'word'], 'asc', ['9', '10', 'word', '']],
    [['10', '9', '', 'word'], 'desc', ['word', '10', '9', '']],
    [['1,200', '$5', '30 %', '-2'], 'asc', ['-2', '$5', '30 %', '1,200']],
    [['1e3', '999.5', '€2'], 'desc', ['1e3', '999.5', '€2']],
    [['Élan', 'apple', 'banana'], 'asc', ['apple', 'banana', 'Élan']],
    [['item 10', 'item 9', 'Item 9'], 'asc', ['item 9', 'Item 9', 'item 10']],
    [['', 'b', '', 'a'], 'desc', ['b', 'a', '', '']],
  ] as const)('%j %s', (keys, direction, expected) => {
    expect(sortKeys(keys, direction)).toEqual(expected);
  });
});

describe('numericValue', () => {
  it.each([
    ['12', 12],
    ['1,234.5', 1234.5],
    ['-3e2', -300],
    ['50%', 50],
    ['£ 7', 7],
    ['.5', 0.5],
    ['abc', null],
    ['%', null],
    ['1.2.3', null],
    ['', null],
  ] as const)('%s', (key, expected) => {
    expect(numericValue(key)).toBe(expected);
  });
});
