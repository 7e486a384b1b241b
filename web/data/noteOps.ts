import Dexie from 'dexie';
import { notifyLocalChange } from './changeSignal';
import { newId } from './ids';
import { withChanged } from './changedFields';
import { cut, isLive, nextPosition, softDeletion } from './listOrder';
import type { LocalCache } from './localCache';
import type { NotePatch, NoteRecord } from './records';

export const NOTE_TITLE_MAX = 200;
export const DEFAULT_NOTE_TITLE = 'Untitled';

/** A note's record as it is first stored: local, unsynced, version 1. */
function newNoteRecord(
  id: string,
  folderId: string,
  title: string,
  body: string,
  sortOrder: number,
  now: number,
): NoteRecord {
  return {
    id,
    folderId,
    title: cut(title, NOTE_TITLE_MAX),
    icon: null,
    body,
    sortOrder,
    createdAt: now,
    updatedAt: now,
    deletedAt: null,
    version: 1,
    dirty: 1,
    synced: 0,
    changed: [],
  };
}

/** One past the largest position among the folder's live notes, read from the top of the position index. */
async function nextNotePosition(cache: LocalCache, folderId: string): Promise<number> {
  const last = await cache.notes
    .where('[folderId+sortOrder]')
    .between([folderId, Dexie.minKey], [folderId, Dexie.maxKey])
    .reverse()
    .filter(isLive)
    .first();
  return nextPosition(last ? [last] : []);
}

export async function createNote(
  cache: LocalCache,
  folderId: string,
  title: string = DEFAULT_NOTE_TITLE,
): Promise<NoteRecord> {
  const now = Date.now();
  const note = await cache.transaction('rw', cache.notes, async () => {
    const created = newNoteRecord(newId(now), folderId, title, '', await nextNotePosition(cache, folderId), now);
    await cache.notes.add(created);
    return created;
  });
  notifyLocalChange();
  return note;
}

/** A note made elsewhere (an imported file) whose document is already stored under `id`. */
export interface NoteDraft {
  id: string;
  title: string;
  /** Plain-text projection of the document. */
  body: string;
  /** The whole document as one update, queued for upload when given. */
  upload: Uint8Array | null;
}

/** Adds the notes after the folder's last note, in order, with their uploads, in one transaction. */
export async function addNotes(
  cache: LocalCache,
  folderId: string,
  drafts: readonly NoteDraft[],
): Promise<NoteRecord[]> {
  const now = Date.now();
  const added = await cache.transaction('rw', cache.notes, cache.pendingY, async () => {
    const first = await nextNotePosition(cache, folderId);
    const records = drafts.map((draft, i) =>
      newNoteRecord(draft.id, folderId, draft.title, draft.body, first + i, now),
    );
    await cache.notes.bulkAdd(records);
    const uploads = drafts.flatMap((draft) => (draft.upload ? [{ noteId: draft.id, update: draft.upload }] : []));
    if (uploads.length > 0) await cache.pendingY.bulkAdd(uploads);
    return records;
  });
  notifyLocalChange();
  return added;
}

export async function updateNote(cache: LocalCache, noteId: string, patch: NotePatch): Promise<void> {
  const note = await cache.notes.get(noteId);
  if (!note) return;
  await writeNotePatch(cache, note, patch);
}

async function writeNotePatch(cache: LocalCache, note: NoteRecord, patch: NotePatch): Promise<void> {
  const changes: Partial<NoteRecord> = { ...patch };
  if (patch.title !== undefined) changes.title = cut(patch.title, NOTE_TITLE_MAX);
  const fields = Object.keys(patch) as (keyof NotePatch)[];
  await cache.notes.update(note.id, (row) => {
    Object.assign(row, changes, {
      updatedAt: Date.now(),
      version: row.version + 1,
      dirty: 1,
      changed: withChanged(row.changed, fields),
    });
  });
  notifyLocalChange();
}

/** Stores the note's plain-text projection when it changed. */
export async function setNoteBody(cache: LocalCache, noteId: string, text: string): Promise<void> {
  const note = await cache.notes.get(noteId);
  if (!note || note.body === text) return;
  await writeNotePatch(cache, note, { body: text });
}

export async function deleteNote(cache: LocalCache, noteId: string): Promise<void> {
  await cache.notes.update(noteId, softDeletion(Date.now()));
  notifyLocalChange();
}
