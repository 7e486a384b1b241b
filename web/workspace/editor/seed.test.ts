import { describe, expect, it } from 'vitest';
import type { CloudState } from '../../data/noteDoc';
import { seedContent, shouldSeed, waitsForCloud } from './seed';

describe('shouldSeed', () => {
  const base = {
    editable: true,
    seedText: 'hello',
    editorEmpty: true,
    cloudState: 'local' as CloudState,
    neverSynced: false,
  };
  it.each([
    [{}, true],
    [{ editable: false }, false],
    [{ cloudState: 'found', neverSynced: true }, false],
    [{ seedText: '  \n ' }, false],
    [{ editorEmpty: false }, false],
    [{ cloudState: 'pending' }, false],
    [{ cloudState: 'found' }, false],
    [{ cloudState: 'empty' }, true],
    [{ cloudState: 'pending', neverSynced: true }, true],
  ] as const)('%j', (patch, expected) => expect(shouldSeed({ ...base, ...patch })).toBe(expected));
});

describe('waitsForCloud', () => {
  const base = { cloudState: 'pending' as CloudState, neverSynced: false, seedText: 'hello', documentEmpty: true };
  it.each([
    [{}, true],
    [{ cloudState: 'found' }, false],
    [{ cloudState: 'empty' }, false],
    [{ cloudState: 'local' }, false],
    [{ neverSynced: true }, false],
    [{ seedText: '' }, false],
    [{ documentEmpty: false }, false],
  ] as const)('%j', (patch, expected) => expect(waitsForCloud({ ...base, ...patch })).toBe(expected));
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
