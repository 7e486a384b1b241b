import { describe, expect, it } from 'vitest';
import { countSignals, freshCache } from './testCache';
import { addGame } from './gameOps';
import { createFolder, deleteFolder } from './folderOps';
import { createNote, deleteNote } from './noteOps';
import * as Y from 'yjs';
import { IndexeddbPersistence } from 'y-indexeddb';
import { clearLocalData, importGuestData, wipeGuestData } from './guestImport';
import { noteDocName, setCurrentUser } from './localCache';

describe('importGuestData', () => {
  const signals = countSignals();

  it('merges matching games, copies the rest and returns the copied notes', async () => {
    const guest = freshCache();
    const user = freshCache();
    const userValorant = await addGame(user, { slug: 'valorant', name: 'Valorant' });
    const guestValorant = await addGame(guest, { slug: 'valorant', name: 'Valorant' });
    const guestCustom = await addGame(guest, { name: 'Homebrew' });
    const maps = await createFolder(guest, guestValorant.id, 'Maps');
    const ideas = await createFolder(guest, guestCustom.id, 'Ideas');
    const gone = await createFolder(guest, guestCustom.id, 'Gone');
    const ascent = await createNote(guest, maps.id, 'Ascent');
    const plan = await createNote(guest, ideas.id, 'Plan');
    const removed = await createNote(guest, ideas.id, 'Removed');
    const orphan = await createNote(guest, gone.id, 'In a deleted folder');
    await deleteNote(guest, removed.id);
    await deleteFolder(guest, gone.id);
    await guest.games.update(guestCustom.id, { synced: 1 });
    setCurrentUser('user-1');
    const before = signals.count;

    const copied = await importGuestData(guest, user);

    expect(copied.sort()).toEqual([ascent.id, plan.id].sort());
    expect(signals.count).toBe(before + 1);
    expect(await user.games.count()).toBe(2);
    expect(await user.games.get(guestCustom.id)).toMatchObject({ name: 'Homebrew', dirty: 1, synced: 0, viaShare: 0 });
    expect(await user.folders.get(maps.id)).toMatchObject({
      gameId: userValorant.id,
      ownerId: 'user-1',
      role: 'admin',
    });
    expect(await user.folders.get(ideas.id)).toMatchObject({ gameId: guestCustom.id, dirty: 1, synced: 0 });
    expect(await user.folders.get(gone.id)).toBeUndefined();
    expect(await user.notes.get(plan.id)).toMatchObject({ title: 'Plan', folderId: ideas.id, dirty: 1 });
    expect(await user.notes.get(orphan.id)).toBeUndefined();
  });
});

describe('clearLocalData', () => {
  const signals = countSignals();

  it('empties the record stores and the queue but keeps meta, without a signal', async () => {
    const cache = freshCache();
    const game = await addGame(cache, { name: 'Tetris' });
    const folder = await createFolder(cache, game.id, 'Lines');
    await createNote(cache, folder.id);
    await cache.pendingY.add({ noteId: 'n', update: new Uint8Array([1]) });
    await cache.meta.put({ key: 'guestImportHandled', value: 5 });
    const before = signals.count;
    await clearLocalData(cache);
    expect(signals.count).toBe(before);
    const counts = await Promise.all([cache.games, cache.folders, cache.notes, cache.pendingY].map((t) => t.count()));
    expect(counts).toEqual([0, 0, 0, 0]);
    expect(await cache.meta.get('guestImportHandled')).toEqual({ key: 'guestImportHandled', value: 5 });
  });
});

describe('wipeGuestData', () => {
  it('deletes the note documents too: of live notes and of notes deleted earlier', async () => {
    const cache = freshCache();
    const other = freshCache();
    const folder = await createFolder(cache, (await addGame(cache, { name: 'Tetris' })).id, 'Lines');
    const [live, gone] = [await createNote(cache, folder.id), await createNote(cache, folder.id)];
    const names = [noteDocName(cache, live.id), noteDocName(cache, gone.id), noteDocName(other, live.id)];
    for (const name of names) {
      const doc = new Y.Doc();
      const store = new IndexeddbPersistence(name, doc);
      await store.whenSynced;
      doc.getText('t').insert(0, 'x');
      await store.destroy();
    }
    await cache.notes.delete(gone.id); // its row went earlier, its document stayed
    await wipeGuestData(cache);
    expect(await cache.notes.count()).toBe(0);
    const left = (await indexedDB.databases()).map((db) => db.name);
    expect(left).not.toContain(names[0]);
    expect(left).not.toContain(names[1]);
    expect(left).toContain(names[2]);
  });
});
