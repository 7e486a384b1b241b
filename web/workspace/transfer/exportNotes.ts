import { zipSync, type Zippable } from 'fflate';
import { byListOrder, isLive } from '../../data/listOrder';
import type { LocalCache } from '../../data/localCache';
import type { GameRecord, NoteRecord } from '../../data/records';

type Named = Pick<GameRecord, 'id' | 'name'>;
import { safeFileName, uniqueNamer } from './fileNames';
import { readNoteContent } from './noteDocuments';
import { noteToMarkdown } from './noteMarkdown';

/** A file ready to be offered to the user. */
export interface ExportFile {
  fileName: string;
  bytes: Uint8Array<ArrayBuffer>;
  type: string;
}

const MARKDOWN_TYPE = 'text/markdown;charset=utf-8';
const ZIP_TYPE = 'application/zip';

async function noteMarkdown(cache: LocalCache, note: NoteRecord): Promise<Uint8Array<ArrayBuffer>> {
  return new TextEncoder().encode(noteToMarkdown(await readNoteContent(cache, note)));
}

async function liveNotes(cache: LocalCache, folderId: string): Promise<NoteRecord[]> {
  return (await cache.notes.where('folderId').equals(folderId).filter(isLive).toArray()).sort(byListOrder);
}

/** The folder's notes as one Markdown file each, keyed by their paths in the archive. */
async function folderEntries(cache: LocalCache, folder: Named, into: Zippable): Promise<void> {
  const name = uniqueNamer();
  const files: Zippable = {};
  for (const note of await liveNotes(cache, folder.id)) {
    files[name(safeFileName(note.title), '.md')] = [await noteMarkdown(cache, note), { mtime: note.updatedAt }];
  }
  into[safeFileName(folder.name)] = files;
}

export async function exportNote(cache: LocalCache, note: NoteRecord): Promise<ExportFile> {
  return { fileName: `${safeFileName(note.title)}.md`, bytes: await noteMarkdown(cache, note), type: MARKDOWN_TYPE };
}

/** The folder as a .zip holding the folder with one Markdown file per note. */
export async function exportFolder(cache: LocalCache, folder: Named): Promise<ExportFile> {
  const root: Zippable = {};
  await folderEntries(cache, folder, root);
  return { fileName: `${safeFileName(folder.name)}.zip`, bytes: zipSync(root), type: ZIP_TYPE };
}

/** The game as a .zip: a folder for the game, in it a folder per folder, in each one Markdown file per note. */
export async function exportGame(cache: LocalCache, game: Named): Promise<ExportFile> {
  const folders = (await cache.folders.where('gameId').equals(game.id).filter(isLive).toArray()).sort(byListOrder);
  const inGame: Zippable = {};
  const folderName = uniqueNamer();
  for (const folder of folders) {
    await folderEntries(cache, { ...folder, name: folderName(safeFileName(folder.name), '') }, inGame);
  }
  return {
    fileName: `${safeFileName(game.name)}.zip`,
    bytes: zipSync({ [safeFileName(game.name)]: inGame }),
    type: ZIP_TYPE,
  };
}

/**
 * Offers the file the way the page's browser saves downloads. In the desktop
 * app the shell answers such a download with a save dialog.
 */
export function offerDownload(file: ExportFile): void {
  const url = URL.createObjectURL(new Blob([file.bytes], { type: file.type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = file.fileName;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // The download reads the blob after this task; give it ample time before letting go.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
