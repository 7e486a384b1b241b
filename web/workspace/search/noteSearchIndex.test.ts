import { describe, expect, it } from 'vitest';
import type { NoteRecord } from '../../data/records';
import { allowedEdits, NoteSearchIndex } from './noteSearchIndex';

let clock = 0;
function note(id: string, title: string, body: string, patch: Partial<NoteRecord> = {}): NoteRecord {
  clock++;
  return {
    id,
    folderId: 'f1',
    title,
    icon: null,
    body,
    sortOrder: 1,
    createdAt: clock,
    updatedAt: clock,
    deletedAt: null,
    version: 1,
    dirty: 0,
    synced: 1,
    ...patch,
  };
}

const LIBRARY = [
  note('malenia', 'Malenia strategy', 'Dodge waterfowl dance by running away. Bleed build works.'),
  note('bosses', 'Boss list', 'Margit, Godrick, Rennala, Malenia, Radahn'),
  note('cafe', 'Café route', 'Buy the crème brûlée at the Noël market'),
  note('builds', 'Builds', 'Strength build with greatsword; faith build for later'),
  note('valorant', 'Valorant lineups', 'Sova arrows on Ascent; Viper wall on Bind'),
];

function indexOf(notes: NoteRecord[]): NoteSearchIndex {
  const index = new NoteSearchIndex();
  for (const entry of notes) index.put(entry);
  return index;
}

describe('searching notes', () => {
  const index = indexOf(LIBRARY);
  it.each([
    ['a word of the title ranks that note first', 'malenia', ['malenia', 'bosses']],
    ['a misspelt word from the text (one letter off)', 'waterfowel', ['malenia']],
    ['a swapped pair in a long word', 'maleina', ['malenia', 'bosses']],
    ['the word being typed matches as a prefix', 'strat', ['malenia']],
    ['accents folded in the query', 'creme brulee', ['cafe']],
    ['accents folded in the text', 'NOEL', ['cafe']],
    ['every word must be found', 'bleed dodge', ['malenia']],
    ['words from title and text together', 'builds faith', ['builds']],
    ['a short word gets no typo tolerance', 'bnd', []],
    ['nothing for a word in no note', 'zeppelin', []],
    ['blank query', '   ', []],
  ])('%s: %s', (_name, query, expected) => {
    expect(index.search(query).map((hit) => hit.id)).toEqual(expected);
  });

  it('tells which indexed words matched, for highlighting', () => {
    const [hit] = index.search('Maleina strat');
    expect(hit.id).toBe('malenia');
    expect(new Set(hit.terms)).toEqual(new Set(['malenia', 'strategy']));
  });

  it('keeps to the given folders', () => {
    const scoped = indexOf([note('a', 'Route', 'north'), note('b', 'Route', 'south', { folderId: 'f2' })]);
    expect(scoped.search('route', new Set(['f2'])).map((hit) => hit.id)).toEqual(['b']);
  });

  it.each([
    ['ab', false],
    ['abcd', 1],
    ['abcdef', 1],
    ['abcdefg', 2],
  ] as const)('allows %s %s edits', (term, edits) => {
    expect(allowedEdits(term)).toBe(edits);
  });
});

describe('keeping the index current', () => {
  it('replaces a changed note, skips an unchanged one and drops deleted ones', () => {
    const first = note('n', 'Route', 'old words here');
    const index = indexOf([first]);
    expect(index.put({ ...first, dirty: 1 })).toBe(false);

    const edited = { ...first, body: 'fresh text', updatedAt: first.updatedAt + 1, version: 2 };
    expect(index.put(edited)).toBe(true);
    expect(index.search('old')).toEqual([]);
    expect(index.search('fresh').map((hit) => hit.id)).toEqual(['n']);

    expect(index.put({ ...edited, deletedAt: 5, updatedAt: edited.updatedAt + 1 })).toBe(true);
    expect(index.search('fresh')).toEqual([]);
    expect(index.size).toBe(0);
    expect(index.drop('n')).toBe(false);
  });

  it('follows a note moved to another folder', () => {
    const first = note('n', 'Route', 'text');
    const index = indexOf([first]);
    index.put({ ...first, folderId: 'f9', version: 2 });
    expect(index.search('route', new Set(['f9'])).map((hit) => hit.folderId)).toEqual(['f9']);
  });
});
