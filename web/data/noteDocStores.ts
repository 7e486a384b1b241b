import { noteDocName, type LocalCache } from './localCache';

function deleteDatabase(name: string): Promise<void> {
  return new Promise((resolve) => {
    const request = indexedDB.deleteDatabase(name);
    request.onsuccess = () => resolve();
    request.onerror = () => resolve();
    // Open elsewhere (a note still shown in another window): the deletion
    // goes through once that connection closes; nothing to wait for here.
    request.onblocked = () => resolve();
  });
}

/**
 * Deletes the per-note document databases of a cache: those of the given
 * notes and, where the browser lists its databases, every other one named
 * after the cache (documents of notes deleted earlier).
 */
export async function deleteNoteDocStores(cache: LocalCache, noteIds: readonly string[]): Promise<void> {
  const names = new Set(noteIds.map((id) => noteDocName(cache, id)));
  const prefix = noteDocName(cache, '');
  const listed = await (indexedDB.databases?.() ?? Promise.resolve([])).catch(() => []);
  for (const { name } of listed) if (name?.startsWith(prefix)) names.add(name);
  await Promise.all([...names].map(deleteDatabase));
}
