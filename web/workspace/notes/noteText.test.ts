import { describe, expect, it } from 'vitest';
import { filterNotes, firstLine, rowTitle, titleFieldValue, titleToStore } from './noteText';

describe('filterNotes', () => {
  const notes = [
    { title: 'Boss route', body: 'Left door, then lever' },
    { title: 'Loadout', body: 'Vandal\nGhost for eco' },
    { title: 'Untitled', body: '' },
  ];
  it.each([
    ['', ['Boss route', 'Loadout', 'Untitled']],
    ['   ', ['Boss route', 'Loadout', 'Untitled']],
    ['  BOSS ', ['Boss route']],
    ['ghost', ['Loadout']],
    ['o', ['Boss route', 'Loadout']],
    ['zzz', []],
  ])('"%s" keeps %o', (query, titles) => {
    expect(filterNotes(notes, query).map((note) => note.title)).toEqual(titles);
  });
});

describe('note row texts', () => {
  it.each([
    ['', null],
    ['\n  \n\t\n', null],
    ['Plant B\nthen rotate', 'Plant B'],
    ['\n\n   Kills: 3  \nmore', 'Kills: 3'],
  ])('first line of %j is %j', (body, line) => {
    expect(firstLine(body)).toBe(line);
  });

  it.each([
    ['  Eco rounds ', 'Eco rounds'],
    ['Untitled', null],
    ['   ', null],
  ])('row title of %j is %j', (title, shown) => {
    expect(rowTitle(title)).toBe(shown);
  });
});

describe('title field', () => {
  it.each([
    ['Untitled', ''],
    ['Boss route', 'Boss route'],
    ['untitled', 'untitled'],
  ])('stored %j shows %j', (stored, shown) => {
    expect(titleFieldValue(stored)).toBe(shown);
  });

  it.each([
    ['', 'Untitled'],
    ['   ', 'Untitled'],
    ['Raid', 'Raid'],
    ['Raid ', 'Raid '],
  ])('typed %j stores %j', (typed, stored) => {
    expect(titleToStore(typed)).toBe(stored);
  });
});
