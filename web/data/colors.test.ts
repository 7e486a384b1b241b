import { describe, expect, it } from 'vitest';
import { colorFor, initialsOf, PALETTE } from './colors';

function referenceHash(text: string): number {
  let h = 0n;
  for (const char of text) h = (31n * h + BigInt(char.charCodeAt(0))) % 2n ** 32n;
  return Number(h % 10n);
}

describe('colorFor', () => {
  it.each(['', 'valorant', 'league-of-legends', 'a much longer custom game name to overflow 32 bits', '🎮 émoji'])(
    'picks the palette entry of the 32-bit hash of %j',
    (text) => {
      expect(colorFor(text)).toBe(PALETTE[referenceHash(text)]);
    },
  );

  it('is the first colour for the empty text and stable for a slug', () => {
    expect(colorFor('')).toBe('#f5b942');
    expect(colorFor('valorant')).toBe(colorFor('valorant'));
  });
});

describe('initialsOf', () => {
  it.each([
    ['Counter-Strike 2', 'CS'],
    ['valorant', 'VA'],
    ['  elden   ring  ', 'ER'],
    ['!!! ??? ...', '?'],
    ['', '?'],
    ['ÉLODIE', 'ÉL'],
    ['7 Days to Die', '7D'],
    ['ゼルダ の 伝説', 'ゼの'],
    ['x', 'X'],
  ])('%j gives %j', (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });
});
