import { afterAll, describe, expect, it, onTestFinished } from 'vitest';
import { eventually, freshCache, noteRow } from './testCache';
import { byListOrder, isLive } from './listOrder';
import { withFedRows } from './liveList';
import { createNote } from './noteOps';
import { watchNotes } from './queries';
import type { NoteRecord } from './records';
import { closeRowFeed, ROW_FEED_CHANNEL, type RowChange } from './rowFeed';

afterAll(() => closeRowFeed());

function note(id: string, sortOrder: number, changes: Partial<NoteRecord> = {}): NoteRecord {
  return { ...noteRow(id, sortOrder, sortOrder), ...changes };
}

const inFolder = {
  table: 'notes' as const,
  belongs: (row: NoteRecord) => isLive(row) && row.folderId === 'f',
  order: byListOrder,
};

describe('a list with fed rows applied', () => {
  const a = note('a', 1);
  const b = note('b', 2);
  it.each<[string, RowChange[], string[]]>([
    ['adds a new row in list order', [{ table: 'notes', put: [note('c', 0)], deleted: [] }], ['c', 'a', 'b']],
    ['replaces a changed row', [{ table: 'notes', put: [note('a', 3)], deleted: [] }], ['b', 'a']],
    ['drops a row deleted softly', [{ table: 'notes', put: [note('a', 1, { deletedAt: 5 })], deleted: [] }], ['b']],
    ['drops a row moved away', [{ table: 'notes', put: [note('b', 2, { folderId: 'g' })], deleted: [] }], ['a']],
    ['drops a row removed outright', [{ table: 'notes', put: [], deleted: ['a'] }], ['b']],
    ['ignores other tables', [{ table: 'folders', put: [note('c', 0)], deleted: ['a'] }], ['a', 'b']],
    [
      'applies commits in order',
      [
        { table: 'notes', put: [note('c', 3)], deleted: [] },
        { table: 'notes', put: [], deleted: ['c'] },
      ],
      ['a', 'b'],
    ],
  ])('%s', (_name, changes, ids) => {
    const commits = changes.map((change, index) => ({ stamp: index + 1, changes: [change] }));
    expect(withFedRows([a, b], commits, inFolder).map((row) => row.id)).toEqual(ids);
  });
});

describe('a live list', () => {
  it("shows another window's committed row at once, and comes back to what the cache holds", async () => {
    const cache = freshCache();
    const mine = await createNote(cache, 'f', 'Mine');
    const shown: string[][] = [];
    const subscription = watchNotes(cache, 'f').subscribe((notes) => shown.push(notes.map((row) => row.title)));
    onTestFinished(() => subscription.unsubscribe());
    await eventually(() => expect(shown.at(-1)).toEqual(['Mine']));

    // A row the cache does not hold: only the feed can show it, and the list's own read takes it away again.
    const otherWindow = new BroadcastChannel(ROW_FEED_CHANNEL);
    onTestFinished(() => otherWindow.close());
    const fed = note('fed', mine.sortOrder + 1, { title: 'Fed' });
    otherWindow.postMessage({
      db: cache.name,
      page: 'other-window',
      changes: [{ table: 'notes', put: [fed], deleted: [] }],
    });

    await eventually(() => expect(shown).toContainEqual(['Mine', 'Fed']));
    await eventually(() => expect(shown.at(-1)).toEqual(['Mine']));
  });

  it('ignores fed rows of other databases and of lists they do not belong to', async () => {
    const cache = freshCache();
    await createNote(cache, 'f', 'Mine');
    const shown: string[][] = [];
    const subscription = watchNotes(cache, 'f').subscribe((notes) => shown.push(notes.map((row) => row.title)));
    onTestFinished(() => subscription.unsubscribe());
    await eventually(() => expect(shown.at(-1)).toEqual(['Mine']));
    const deliveries = shown.length;

    const otherWindow = new BroadcastChannel(ROW_FEED_CHANNEL);
    onTestFinished(() => otherWindow.close());
    const put = (db: string, row: NoteRecord) =>
      otherWindow.postMessage({ db, page: 'other-window', changes: [{ table: 'notes', put: [row], deleted: [] }] });
    put('another-database', note('x', 9));
    put(cache.name, note('y', 9, { folderId: 'elsewhere' }));
    // A marker that does belong shows both were seen first and changed nothing.
    put(cache.name, note('z', 9, { title: 'Marker' }));

    await eventually(() => expect(shown).toContainEqual(['Mine', 'Marker']));
    expect(shown[deliveries]).toEqual(['Mine', 'Marker']);
  });
});
