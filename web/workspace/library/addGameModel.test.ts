import { describe, expect, it } from 'vitest';
import { buildAddGameView, pickForDirectoryEntry } from './addGameModel';

const valorant = { slug: 'valorant', name: 'Valorant' };
const custom = { slug: null, name: 'My Mod Pack' };
const directory = [
  { id: '1', name: 'Valorant', boxArt: 'a' },
  { id: '2', name: 'Hades', boxArt: 'b' },
];

describe('buildAddGameView', () => {
  it('shows the popular grid with no query, marking listed games', () => {
    const view = buildAddGameView('', [valorant], directory, []);
    expect(view.popular?.map((entry) => [entry.item.name, entry.added])).toEqual([
      ['Valorant', true],
      ['Hades', false],
    ]);
    expect(view.catalogRows).toEqual([]);
    expect(view.customName).toBeNull();
  });

  it('lists the whole catalogue with no query and no directory', () => {
    const view = buildAddGameView('', [], [], []);
    expect(view.popular).toBeNull();
    expect(view.catalogRows).toHaveLength(41);
  });

  it('hides the custom row for the exact name of a catalogue game', () => {
    const view = buildAddGameView('valorant', [], [], []);
    expect(view.catalogRows[0].item.slug).toBe('valorant');
    expect(view.customName).toBeNull();
  });

  it('offers a new name as typed, with the not-in-list line', () => {
    const view = buildAddGameView('  Outer Wilds ', [], [], []);
    expect(view.notInList).toBe(true);
    expect(view.customName).toBe('Outer Wilds');
  });

  it('does not offer a custom game that is already listed, ignoring case', () => {
    expect(buildAddGameView('my mod pack', [custom], [], []).customName).toBeNull();
  });

  it('lists remote matches that are not catalogue games under More games', () => {
    const remote = [
      { id: '1', name: 'Valorant', boxArt: '' },
      { id: '3', name: 'Valiant Hearts', boxArt: '' },
    ];
    const view = buildAddGameView('vali', [], [], remote);
    expect(view.moreGames.map((entry) => entry.item.name)).toEqual(['Valiant Hearts']);
    expect(view.notInList).toBe(false);
  });

  it('ignores remote matches for a one-character query', () => {
    expect(buildAddGameView('v', [], [], [{ id: '3', name: 'Vampire Survivors', boxArt: '' }]).moreGames).toEqual([]);
  });
});

describe('pickForDirectoryEntry', () => {
  it('adds the catalogue game named like the entry', () => {
    expect(pickForDirectoryEntry({ id: '1', name: 'VALORANT', boxArt: '' })).toEqual({
      kind: 'catalog',
      slug: 'valorant',
      name: 'Valorant',
    });
  });

  it('adds any other entry as a custom game', () => {
    expect(pickForDirectoryEntry({ id: '2', name: 'Hades', boxArt: '' })).toEqual({ kind: 'custom', name: 'Hades' });
  });
});
