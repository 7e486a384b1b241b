import { unzipSync, type UnzipFileInfo } from 'fflate';
import { newId } from '../../data/ids';
import { userCacheName, type LocalCache } from '../../data/localCache';
import { addNotes, type NoteDraft } from '../../data/noteOps';
import type { NoteRecord } from '../../data/records';
import { currentSyncEngine } from '../../data/syncEngineSlot';
import { writeNoteContent } from './noteDocuments';
import { markdownToNote, textToNote, type NoteContent } from './noteMarkdown';

/** A file handed to the import: its name and bytes. */
export interface ImportFile {
  name: string;
  bytes: Uint8Array;
}

export interface ImportSummary {
  /** The notes made, in the order of the files. */
  imported: NoteRecord[];
  /** One line per file that was left out, with the reason. */
  failures: { name: string; reason: string }[];
}

/** A note bigger than this is not a note: such a file is refused rather than loaded whole. */
export const MAX_TEXT_BYTES = 5 * 1024 * 1024;
/** What one archive may unpack to in all, so a small archive cannot fill the memory. */
export const MAX_ARCHIVE_BYTES = 50 * 1024 * 1024;
export const MAX_ARCHIVE_FILES = 1000;
/** Gives the import a moment to settle before the upload run. */
const SYNC_DELAY_MS = 500;
/** Deflate and stored entries: what the archive reader can unpack. */
const READABLE_METHODS = new Set([0, 8]);

const NOT_TEXT = 'not a text file';
const WRONG_KIND = 'only .md, .txt and .zip files can be imported';

type Kind = 'markdown' | 'text' | 'zip' | null;

function kindOf(name: string): Kind {
  const extension = /\.([^./\\]+)$/.exec(name)?.[1]?.toLowerCase();
  if (extension === 'md' || extension === 'markdown') return 'markdown';
  if (extension === 'txt') return 'text';
  if (extension === 'zip') return 'zip';
  return null;
}

/** The file's text, or null when its bytes are not UTF-8 text. */
export function decodeText(bytes: Uint8Array): string | null {
  if (bytes.includes(0)) return null;
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

/** Hidden files and folders, and what archivers add beside the files (macOS resource forks). */
const isClutter = (path: string) => path.split('/').some((part) => part.startsWith('.') || part === '__MACOSX');

/** The files inside an archive, in archive order; entries that cannot be taken are failures. */
function unpack(archive: ImportFile, failures: ImportSummary['failures']): ImportFile[] {
  let total = 0;
  let count = 0;
  const refused: { name: string; reason: string }[] = [];
  const wanted = (entry: UnzipFileInfo) => {
    if (entry.name.endsWith('/') || isClutter(entry.name)) return false;
    const name = `${archive.name}/${entry.name}`;
    if (kindOf(entry.name) === null || kindOf(entry.name) === 'zip') refused.push({ name, reason: WRONG_KIND });
    else if (!READABLE_METHODS.has(entry.compression))
      refused.push({ name, reason: 'packed in a way that cannot be read' });
    else if (entry.originalSize > MAX_TEXT_BYTES) refused.push({ name, reason: 'larger than 5 MB' });
    else if (++count > MAX_ARCHIVE_FILES || (total += entry.originalSize) > MAX_ARCHIVE_BYTES) {
      refused.push({ name, reason: 'the archive holds more than can be imported at once' });
    } else return true;
    return false;
  };
  try {
    const files = unzipSync(archive.bytes, { filter: wanted });
    failures.push(...refused);
    return Object.entries(files).map(([path, bytes]) => ({ name: `${archive.name}/${path}`, bytes }));
  } catch {
    failures.push({ name: archive.name, reason: 'not a readable .zip archive' });
    return [];
  }
}

function toNoteContent(file: ImportFile, failures: ImportSummary['failures']): NoteContent | null {
  const kind = kindOf(file.name);
  if (kind !== 'markdown' && kind !== 'text') {
    failures.push({ name: file.name, reason: WRONG_KIND });
    return null;
  }
  if (file.bytes.length > MAX_TEXT_BYTES) {
    failures.push({ name: file.name, reason: 'larger than 5 MB' });
    return null;
  }
  const text = decodeText(file.bytes);
  if (text === null) {
    failures.push({ name: file.name, reason: NOT_TEXT });
    return null;
  }
  return kind === 'markdown' ? markdownToNote(text, file.name, () => newId()) : textToNote(text, file.name);
}

/**
 * Makes one note per Markdown or text file (archives are unpacked; their
 * folders are not kept) at the end of the folder. A file that cannot be read
 * as text is reported and nothing of it is imported; the others still are.
 */
export async function importFiles(
  cache: LocalCache,
  folderId: string,
  files: readonly ImportFile[],
): Promise<ImportSummary> {
  const failures: ImportSummary['failures'] = [];
  const texts = files.flatMap((file) => (kindOf(file.name) === 'zip' ? unpack(file, failures) : [file]));
  // A signed-in user's cache uploads each new document whole; the guest's stays on the device.
  const uploads = cache.name.startsWith(userCacheName(''));
  const drafts: NoteDraft[] = [];
  for (const file of texts) {
    const content = toNoteContent(file, failures);
    if (!content) continue;
    const id = newId();
    const { state, text } = await writeNoteContent(cache, id, content);
    drafts.push({ id, title: content.title, body: text, upload: uploads ? state : null });
  }
  const imported = drafts.length > 0 ? await addNotes(cache, folderId, drafts) : [];
  if (uploads && imported.length > 0) currentSyncEngine()?.request(SYNC_DELAY_MS);
  return { imported, failures };
}
