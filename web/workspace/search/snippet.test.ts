import { describe, expect, it } from 'vitest';
import { highlight, snippetOf, type Segment } from './snippet';

/** Segments as text with matches in brackets. */
const shown = (segments: Segment[]) => segments.map((s) => (s.hit ? `[${s.text}]` : s.text)).join('');

describe('snippets', () => {
  it.each([
    [
      'marks every matching word, whatever its accents and case',
      'Crème and CREME and cremes',
      ['creme'],
      '[Crème] and [CREME] and cremes',
    ],
    ['leaves words that only contain a match', 'bleed bleeding', ['bleed'], '[bleed] bleeding'],
  ])('%s', (_name, text, terms, expected) => {
    expect(shown(highlight(text, new Set(terms)))).toBe(expected);
  });

  it('joins lines and shows the start of a short text whole', () => {
    expect(shown(snippetOf('Phase one\nDodge the dance', new Set(['dodge'])))).toBe('Phase one [Dodge] the dance');
  });

  it('cuts a long text around its first match, at word boundaries', () => {
    const body = `${'intro '.repeat(30)}the waterfowl dance ${'outro '.repeat(60)}`;
    const text = shown(snippetOf(body, new Set(['waterfowl']), 80));
    expect(text.startsWith('…')).toBe(true);
    expect(text.endsWith('…')).toBe(true);
    expect(text).toContain('[waterfowl] dance');
    expect(text.length).toBeLessThanOrEqual(84);
    expect(text).not.toMatch(/…\S*tro\S/);
  });

  it('shows the start when only the title matched', () => {
    expect(shown(snippetOf('first line\nsecond', new Set(['zzz'])))).toBe('first line second');
  });
});
