import { describe, expect, it } from 'vitest';
import {
  followFolderGame,
  readSelection,
  repairSelection,
  selectionHref,
  viewOf,
  type RepairInputs,
  type Selection,
} from './selection';

const sel = (g: string | null = null, f: string | null = null, n: string | null = null): Selection => ({ g, f, n });

describe('selection in the address', () => {
  it.each([
    [sel(), '/app/'],
    [sel('g1'), '/app/?g=g1'],
    [sel('g1', 'f1'), '/app/?g=g1&f=f1'],
    [sel('g1', 'f1', 'n1'), '/app/?g=g1&f=f1&n=n1'],
    [sel('g 1&x'), '/app/?g=g+1%26x'],
  ])('%o is written as %s and read back', (selection, href) => {
    expect(selectionHref(selection)).toBe(href);
    expect(readSelection(href.slice('/app/'.length))).toEqual(selection);
  });

  it('reads the parameters in any order, ignores others and treats empty ones as absent', () => {
    expect(readSelection('?n=n1&add=1&g=g1&f=')).toEqual(sel('g1', null, 'n1'));
  });

  it.each([
    [sel(), 'folders'],
    [sel('g'), 'folders'],
    [sel('g', 'f'), 'notes'],
    [sel('g', 'f', 'n'), 'note'],
    [sel('g', null, 'n'), 'note'],
  ])('%o is the view %s', (selection, view) => {
    expect(viewOf(selection)).toBe(view);
  });
});

describe('repairSelection', () => {
  const known = (over: Partial<RepairInputs> = {}): RepairInputs => ({
    games: ['a', 'b'],
    folders: ['f1'],
    lastGame: null,
    ...over,
  });

  it.each<[string, Selection, RepairInputs, Selection | null]>([
    ['waits while the games are unknown', sel('zz', 'f1'), known({ games: undefined }), null],
    ['clears a game that is not listed', sel('zz', 'f1', 'n1'), known(), sel()],
    ['picks the last game when it is listed', sel(), known({ lastGame: 'b' }), sel('b')],
    ['picks the first game when the last one is gone', sel(), known({ lastGame: 'zz' }), sel('a')],
    ['picks the first game with nothing remembered', sel(), known(), sel('a')],
    ['leaves an empty library alone', sel(), known({ games: [] }), null],
    ['drops a folder that is not among the game’s', sel('a', 'f9', 'n1'), known(), sel('a')],
    ['waits for the folders before judging a folder', sel('a', 'f9'), known({ folders: undefined }), null],
    ['keeps a fitting selection', sel('a', 'f1', 'n1'), known(), null],
    ['keeps a game without folder', sel('b'), known({ folders: [] }), null],
  ])('%s', (_case, selection, inputs, expected) => {
    expect(repairSelection(selection, inputs)).toEqual(expected);
  });

  it('brings a stale game to the last used game in two steps', () => {
    const inputs = known({ lastGame: 'b' });
    const cleared = repairSelection(sel('zz'), inputs)!;
    expect(repairSelection(cleared, inputs)).toEqual(sel('b'));
  });
});

describe('followFolderGame', () => {
  it.each<[string, Selection, string | undefined, Selection | null]>([
    ['follows the folder to its listed new game', sel('old', 'f1', 'n1'), 'new', sel('new', 'f1', 'n1')],
    ['leaves a listed game alone', sel('a', 'f1', 'n1'), 'new', null],
    ['gives up on a folder no longer stored', sel('old', 'f1', 'n1'), undefined, null],
    ['gives up on a folder of an unlisted game', sel('old', 'f1'), 'gone', null],
    ['needs a folder', sel('old'), 'new', null],
  ])('%s', (_case, selection, folderGame, expected) => {
    expect(followFolderGame(selection, folderGame, ['a', 'new'])).toEqual(expected);
  });
});
