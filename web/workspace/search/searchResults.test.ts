import { describe, expect, it } from 'vitest';
import type { NoteHit } from './noteSearchIndex';
import { groupResults, type FolderPlace } from './searchResults';

const place = (gameId: string, folderName: string): FolderPlace => ({
  gameId,
  gameName: gameId.toUpperCase(),
  folderName,
  folderIcon: null,
});
const hit = (id: string, folderId: string): NoteHit => ({ id, folderId, title: id, score: 1, terms: ['x'] });

describe('grouping results', () => {
  it('groups by game, then folder, in the order of their best results; unlisted folders are left out', () => {
    const places = new Map([
      ['bosses', place('er', 'Bosses')],
      ['builds', place('er', 'Builds')],
      ['lineups', place('val', 'Lineups')],
    ]);
    const hits = [hit('a', 'bosses'), hit('b', 'lineups'), hit('c', 'builds'), hit('d', 'bosses'), hit('e', 'gone')];
    const groups = groupResults(hits, new Map([['a', 'x marks it']]), places);
    expect(groups.map((group) => [group.place.folderName, group.rows.map((row) => row.noteId)])).toEqual([
      ['Bosses', ['a', 'd']],
      ['Builds', ['c']],
      ['Lineups', ['b']],
    ]);
    expect(groups[0].rows[0].snippet).toEqual([
      { text: 'x', hit: true },
      { text: ' marks it', hit: false },
    ]);
    expect(groups[0].rows[0].gameId).toBe('er');
  });
});
