import { notifyLocalChange } from './changeSignal';
import { newId } from './ids';
import { cut, nextPosition } from './listOrder';
import type { LocalCache } from './localCache';
import type { NotePatch, NoteRecord } from './records';

export const NOTE_TITLE_MAX = 200;
export const DEFAULT_NOTE_TITLE = 'Untitled';

export async function createNote(
  cache: LocalCache,
  folderId: string,
  title: string = DEFAULT_NOTE_TITLE,
): Promise<NoteRecord> {
  const now = Date.now();
  const note = await cache.transaction('rw', cache.notes, async () => {
    const siblings = await cache.notes.where('folderId').equals(folderId).toArray();
    const created: NoteRecord = {
      id: newId(now),
      folderId,
      title: cut(title, NOTE_TITLE_MAX),
      icon: null,
      body: '',
      sortOrder: nextPosition(siblings),
      createdAt: now,
      updatedAt: now,
      deletedAt: null,
      version: 1,
      dirty: 1,
      synced: 0,
    };
    await cache.notes.add(created);
    return created;
  });
  notifyLocalChange();
  return note;
}

export async function updateNote(cache: LocalCache, noteId: string, patch: NotePatch): Promise<void> {
  const note = await cache.notes.get(noteId);
  if (!note) return;
  await writeNotePatch(cache, note, patch);
}

async function writeNotePatch(cache: LocalCache, note: NoteRecord, patch: NotePatch): Promise<void> {
  const changes: Partial<NoteRecord> = { ...patch };
  if (patch.title !== undefined) changes.title = cut(patch.title, NOTE_TITLE_MAX);
  await cache.notes.update(note.id, {
    ...changes,
    updatedAt: Date.now(),
    version: note.version + 1,
    dirty: 1,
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
  const now = Date.now();
  await cache.notes.update(noteId, { deletedAt: now, updatedAt: now, dirty: 1 });
  notifyLocalChange();
}

