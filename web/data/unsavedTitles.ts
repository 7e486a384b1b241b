// Titles typed just before the page went away. Storing a title reads the
// note and writes it back, two steps an unloading page never finishes; so a
// title still pending when the page is hidden for good is also kept here, in
// local storage, which is written at once. The next page that opens the cache
// stores what is left.
import type { LocalCache } from './localCache';
import { updateNote } from './noteOps';

/** Local storage: cache name → note id → the title typed last. */
const UNSAVED_TITLES_KEY = 'tavrel.unsavedTitles';

type Unsaved = Record<string, Record<string, string>>;

function readUnsaved(): Unsaved {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(UNSAVED_TITLES_KEY) ?? '{}');
    return parsed && typeof parsed === 'object' ? (parsed as Unsaved) : {};
  } catch {
    return {}; // no storage, or not ours
  }
}

function writeUnsaved(unsaved: Unsaved): void {
  try {
    if (Object.keys(unsaved).length > 0) localStorage.setItem(UNSAVED_TITLES_KEY, JSON.stringify(unsaved));
    else localStorage.removeItem(UNSAVED_TITLES_KEY);
  } catch {
    // A browser without storage loses the title as it would have anyway.
  }
}

/** Keeps a title typed into a note of `cache` until it is stored. */
export function keepUnsavedTitle(cache: string, noteId: string, title: string): void {
  const unsaved = readUnsaved();
  unsaved[cache] = { ...unsaved[cache], [noteId]: title };
  writeUnsaved(unsaved);
}

/** Drops the kept title once stored, unless a later one was kept meanwhile. */
export function forgetUnsavedTitle(cache: string, noteId: string, title: string): void {
  const unsaved = readUnsaved();
  const titles = unsaved[cache];
  if (titles?.[noteId] !== title) return;
  delete titles[noteId];
  if (Object.keys(titles).length === 0) delete unsaved[cache];
  writeUnsaved(unsaved);
}

/** Stores the titles kept for this cache's notes; those of notes gone since are dropped. */
export async function storeUnsavedTitles(cache: LocalCache): Promise<void> {
  const titles = readUnsaved()[cache.name] ?? {};
  for (const [noteId, title] of Object.entries(titles)) {
    const note = await cache.notes.get(noteId);
    if (note && note.deletedAt === null && note.title !== title) await updateNote(cache, noteId, { title });
    forgetUnsavedTitle(cache.name, noteId, title);
  }
}
