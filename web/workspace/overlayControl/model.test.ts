import { describe, expect, it } from 'vitest';
import { isCurrentChoice, matchRunningGame, pinButtonLabel, selectRunningKey, type RunningEntry } from './model';

const games = [
  { id: 'g1', slug: 'valorant', name: 'Valorant' },
  { id: 'g2', slug: null, name: 'Pokémon: Légendes' },
];

function entry(key: string, gameId: string | null, name: string, slug: string | null = null): RunningEntry {
  return { key, gameId, name, slug };
}

describe('matchRunningGame', () => {
  it.each([
    ['by id', entry('g1', 'g1', 'Whatever'), 'g1'],
    ['by slug', entry('catalog:valorant', null, 'VALORANT', 'valorant'), 'g1'],
    ['by name ignoring case, accents and punctuation', entry('twitch:7', null, 'pokemon legendes'), 'g2'],
    ['not at all', entry('twitch:8', null, 'Hades'), undefined],
  ])('%s', (_name, runningEntry, expected) => {
    expect(matchRunningGame(runningEntry, games)?.id).toBe(expected);
  });
});

describe('selectRunningKey', () => {
  const a = entry('a', 'g1', 'Valorant');
  const b = entry('b', 'g2', 'Pokémon');
  it.each([
    ['keeps a selection that still runs', 'b', [a, b], null, 'b'],
    ['takes the g parameter', null, [a, b], 'g2', 'b'],
    ['takes the only entry', 'gone', [a], null, 'a'],
    ['selects nothing among several', null, [a, b], null, null],
    ['selects nothing when nothing runs', 'a', [], 'g1', null],
  ])('%s', (_name, previous, running, g, expected) => {
    expect(selectRunningKey(previous, running, g)).toBe(expected);
  });
});

describe('pin chooser', () => {
  const pin = { gameId: 'g1', folderId: 'f1', noteId: 'n1', tied: true };
  it('is current only for the same game, tie, folder and note', () => {
    expect(isCurrentChoice(pin, 'g1', true, 'f1', 'n1')).toBe(true);
    expect(isCurrentChoice(pin, 'g1', false, 'f1', 'n1')).toBe(false);
    expect(isCurrentChoice(pin, 'g1', true, 'f1', 'n2')).toBe(false);
    expect(isCurrentChoice(null, 'g1', true, 'f1', 'n1')).toBe(false);
  });

  it.each([
    [true, true, true, 'Pinned'],
    [true, false, true, 'Showing'],
    [false, true, true, 'Switch to this note'],
    [false, true, false, 'Pin to game'],
    [false, false, true, 'Show in overlay'],
  ])('current %s, tied %s, pinned %s → %s', (current, tied, pinned, text) => {
    expect(pinButtonLabel(current, tied, pinned).text).toBe(text);
  });
});
