import { freshCache } from '../../data/testCache';
import { strToU8, unzipSync, zipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { addGame } from '../../data/gameOps';
import { createFolder } from '../../data/folderOps';
import { userCacheName, type LocalCache } from '../../data/localCache';
import { exportFolder, exportGame, exportNote } from './exportNotes';
import { importFiles, type ImportFile } from './importFiles';
import { readNoteContent } from './noteDocuments';

const file = (name: string, text: string): ImportFile => ({ name, bytes: strToU8(text) });
const decode = (bytes: Uint8Array) => new TextDecoder().decode(bytes);
/** The files of an archive, without its folder entries. */
const filesIn = (zip: Uint8Array) => Object.keys(unzipSync(zip)).filter((path) => !path.endsWith('/'));

async function folderIn(cache: LocalCache, name = 'Raid prep') {
  const game = await addGame(cache, { name: 'Elden Ring' }, {});
  return { game, folder: await createFolder(cache, game.id, name) };
}

const RAID = [
  '# Malenia',
  '',
  '- [x] Bell',
  '- [ ] Summon',
  '',
  '| Try | Result |',
  '| --- | --- |',
  '| 1 | died |',
  '',
  'Deaths: 12 / 20 <!-- counter -->',
  '',
].join('\n');

describe('importing files into a folder', () => {
  it('makes one note per file, in order, with document, text and counters', async () => {
    const cache = freshCache();
    const { folder } = await folderIn(cache);
    const summary = await importFiles(cache, folder.id, [file('raid.md', RAID), file('Route.txt', 'left\nright')]);

    expect(summary.failures).toEqual([]);
    expect(summary.imported.map((note) => [note.title, note.body, note.folderId])).toEqual([
      ['Malenia', '\n\nBell\n\nSummon\n\n\n\nTry\n\nResult\n\n\n1\n\ndied\n', folder.id],
      ['Route', 'left\nright', folder.id],
    ]);
    const content = await readNoteContent(cache, summary.imported[0]);
    expect(content.doc.content?.map((block) => block.type)).toEqual(['taskList', 'table', 'counter']);
    expect([...content.counters.values()]).toEqual([12]);
    // A guest's documents stay on the device: nothing waits for upload.
    expect(await cache.pendingY.count()).toBe(0);
  });

  it('queues each new document for upload in a signed-in cache', async () => {
    const cache = freshCache(userCacheName(crypto.randomUUID()));
    const { folder } = await folderIn(cache);
    const { imported } = await importFiles(cache, folder.id, [file('a.md', 'A'), file('b.md', 'B')]);
    expect((await cache.pendingY.toArray()).map((row) => row.noteId)).toEqual(imported.map((note) => note.id));
  });

  it('reports what it cannot read and imports the rest', async () => {
    const cache = freshCache();
    const { folder } = await folderIn(cache);
    const archive = zipSync({
      'notes/one.md': strToU8('# One'),
      'notes/photo.png': new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 1]),
      'notes/.hidden.md': strToU8('skip'),
      '__MACOSX/notes/._one.md': strToU8('skip'),
      'notes/binary.md': new Uint8Array([0xff, 0xfe, 0x00, 0x41]),
    });
    const summary = await importFiles(cache, folder.id, [
      { name: 'pack.zip', bytes: archive },
      file('broken.zip', 'not an archive'),
      { name: 'latin1.txt', bytes: new Uint8Array([0x63, 0x61, 0x66, 0xe9]) },
      file('sheet.csv', 'a,b'),
    ]);
    expect(summary.imported.map((note) => note.title)).toEqual(['One']);
    expect(summary.failures).toEqual([
      { name: 'pack.zip/notes/photo.png', reason: 'only .md, .txt and .zip files can be imported' },
      { name: 'broken.zip', reason: 'not a readable .zip archive' },
      { name: 'pack.zip/notes/binary.md', reason: 'not a text file' },
      { name: 'latin1.txt', reason: 'not a text file' },
      { name: 'sheet.csv', reason: 'only .md, .txt and .zip files can be imported' },
    ]);
    expect(await cache.notes.count()).toBe(1);
  });
});

describe('exporting', () => {
  it('writes a folder as a zip that imports back into the same notes', async () => {
    const cache = freshCache();
    const { game, folder } = await folderIn(cache);
    const { imported } = await importFiles(cache, folder.id, [
      file('raid.md', RAID),
      file('raid copy.md', RAID),
      file('x.md', '# a/b: c?'),
    ]);

    const zip = await exportFolder(cache, folder);
    expect(zip.fileName).toBe('Raid prep.zip');
    const entries = unzipSync(zip.bytes);
    expect(filesIn(zip.bytes)).toEqual(['Raid prep/Malenia.md', 'Raid prep/Malenia (2).md', 'Raid prep/a-b- c-.md']);
    const markdown = decode(entries['Raid prep/Malenia.md']);
    for (const line of [
      '# Malenia\n',
      '- [x] Bell\n- [ ] Summon\n',
      '| 1   | died   |\n',
      'Deaths: 12 / 20 <!-- counter -->\n',
    ]) {
      expect(markdown).toContain(line);
    }

    const again = await createFolder(cache, game.id, 'Copy');
    const back = await importFiles(cache, again.id, [{ name: zip.fileName, bytes: zip.bytes }]);
    expect(back.imported.map((note) => note.title)).toEqual(['Malenia', 'Malenia', 'a/b: c?']);
    for (const [i, note] of back.imported.entries()) {
      const [before, after] = await Promise.all([readNoteContent(cache, imported[i]), readNoteContent(cache, note)]);
      expect(after.doc).toEqual(
        before.doc.content?.some((b) => b.type === 'counter') ? withIdsOf(after.doc, before.doc) : before.doc,
      );
      expect([...after.counters.values()]).toEqual([...before.counters.values()]);
    }
  });

  it('writes a game as folders of notes and a single note as Markdown', async () => {
    const cache = freshCache();
    const { game, folder } = await folderIn(cache);
    const other = await createFolder(cache, game.id, 'Raid prep');
    await importFiles(cache, folder.id, [file('a.md', '# Alpha\n\ntext')]);
    const [beta] = (await importFiles(cache, other.id, [file('b.md', '# Beta')])).imported;

    const zip = await exportGame(cache, game);
    expect(zip.fileName).toBe('Elden Ring.zip');
    expect(filesIn(zip.bytes)).toEqual(['Elden Ring/Raid prep/Alpha.md', 'Elden Ring/Raid prep (2)/Beta.md']);

    const single = await exportNote(cache, beta);
    expect([single.fileName, decode(single.bytes)]).toEqual(['Beta.md', '# Beta\n']);
  });

  it('writes a note never opened here from its cached text', async () => {
    const cache = freshCache();
    const { folder } = await folderIn(cache);
    const note = {
      ...(await importFiles(cache, folder.id, [file('x.md', '')])).imported[0],
      id: 'no-document',
      title: 'Old',
      body: 'line one\nline two',
    };
    expect(decode((await exportNote(cache, note)).bytes)).toBe('# Old\n\nline one\n\nline two\n');
  });
});

/** The expected document with the counter ids of the imported one (imports make fresh ids). */
function withIdsOf(imported: object, original: object): object {
  const ids: string[] = [];
  JSON.stringify(imported, (key, value) => (key === 'id' && typeof value === 'string' && ids.push(value), value));
  let next = 0;
  return JSON.parse(
    JSON.stringify(original, (key, value) => (key === 'id' && typeof value === 'string' ? ids[next++] : value)),
  );
}
