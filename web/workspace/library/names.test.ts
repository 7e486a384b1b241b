import { describe, expect, it } from 'vitest';
import { GAME_CATALOG } from './catalog';
import { boxArtUrl, isNonGameCategory, normalizeName, rankMatches } from './names';

describe('normalizeName', () => {
  it.each([
    ["Baldur's Gate 3", 'baldursgate3'],
    ['Pokémon Légendes', 'pokemonlegendes'],
    ['  Counter-Strike 2 ', 'counterstrike2'],
    ['ＦＩＦＡ', 'fifa'],
    ['!!!', ''],
  ])('%s → %s', (name, expected) => {
    expect(normalizeName(name)).toBe(expected);
  });
});

describe('rankMatches', () => {
  const names = (query: string) => rankMatches(GAME_CATALOG, query).map((game) => game.name);

  it('puts prefix matches before substring matches, shorter names first', () => {
    // "Marvel Rivals" holds "val" too ("ri-val-s"), and is shorter than "Stardew Valley".
    expect(names('Val')).toEqual(['Valheim', 'Valorant', 'Marvel Rivals', 'Stardew Valley']);
  });

  it('requires every word of the query', () => {
    expect(names('dead day')).toEqual(['Dead by Daylight']);
    expect(names('dead zzz')).toEqual([]);
  });

  it('ranks an exact name first', () => {
    expect(names('rust')[0]).toBe('Rust');
  });

  it('returns every item unchanged for a blank query', () => {
    expect(rankMatches(GAME_CATALOG, '  ')).toEqual(GAME_CATALOG);
  });

  it('keeps the original order of equally good matches', () => {
    const items = [{ name: 'Alpha X' }, { name: 'Alpha Y' }];
    expect(rankMatches(items, 'alpha')).toEqual(items);
  });
});

describe('boxArtUrl', () => {
  it.each([
    ['https://cdn.example/art/Valorant-52x72.jpg', 'https://cdn.example/art/Valorant-285x380.jpg'],
    ['https://cdn.example/art/x-1x1.web_p', 'https://cdn.example/art/x-285x380.web_p'],
    ['https://cdn.example/art/Valorant.jpg', 'https://cdn.example/art/Valorant.jpg'],
    ['https://cdn.example/art/V-{width}x{height}.jpg', 'https://cdn.example/art/V-{width}x{height}.jpg'],
  ])('%s', (url, expected) => {
    expect(boxArtUrl(url)).toBe(expected);
  });
});

describe('isNonGameCategory', () => {
  it.each([
    ['Just Chatting', true],
    ['just chatting', true],
    ["I'm Only Sleeping", true],
    ['Games + Demos', true],
    ['Valorant', false],
  ])('%s → %s', (name, expected) => {
    expect(isNonGameCategory(name)).toBe(expected);
  });
});

describe('GAME_CATALOG', () => {
  it('holds 41 games with unique slugs, Path of Exile 2 without executables', () => {
    expect(GAME_CATALOG).toHaveLength(41);
    expect(new Set(GAME_CATALOG.map((game) => game.slug)).size).toBe(41);
    expect(GAME_CATALOG.find((game) => game.slug === 'path-of-exile-2')?.processes).toEqual([]);
  });
});
