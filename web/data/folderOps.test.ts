import { describe, expect, it } from 'vitest';
import { countSignals, freshCache } from './testCache';
import { createFolder, deleteFolder, purgeFolder, updateFolder } from './folderOps';
import { createNote } from './noteOps';
import { setCurrentUser } from './localCache';

describe('createFolder', () => {
  const signals = countSignals();

  it.each([
    ['  Raids  ', 'Raids'],
    ['    ', 'New folder'],
    ['', 'New folder'],
    ['f'.repeat(70), 'f'.repeat(60)],
  ])('stores the name %j as %j', async (name, stored) => {
    const cache = freshCache();
    const folder = await createFolder(cache, 'game-1', name);
    expect(folder.name).toBe(stored);
    expect(await cache.folders.get(folder.id)).toEqual(folder);
  });

  it('makes an admin folder owned by the current user, or by nobody for a guest', async () => {
    const cache = freshCache();
    const guestFolder = await createFolder(cache, 'game-1', 'Guest', '🗺️');
    expect(guestFolder).toMatchObject({
      icon: '🗺️',
      color: null,
      version: 1,
      role: 'admin',
      ownerId: null,
      dirty: 1,
      synced: 0,
      deletedAt: null,
    });
    setCurrentUser('user-7');
    expect((await createFolder(cache, 'game-1', 'Mine')).ownerId).toBe('user-7');
    expect(signals.count).toBe(2);
  });
});

describe('updateFolder', () => {
  const signals = countSignals();

  it.each([
    ['  Bosses ', 'Bosses'],
    ['   ', 'Raids'],
    ['b'.repeat(61), 'b'.repeat(60)],
  ])('renames to %j as %j and bumps the version', async (name, stored) => {
    const cache = freshCache();
    const folder = await createFolder(cache, 'game-1', 'Raids');
    await cache.folders.update(folder.id, { dirty: 0 });
    await updateFolder(cache, folder.id, { name });
    expect(await cache.folders.get(folder.id)).toMatchObject({ name: stored, version: 2, dirty: 1 });
  });

  it('writes other fields as given and does nothing for a missing folder', async () => {
    const cache = freshCache();
    const folder = await createFolder(cache, 'game-1', 'Raids');
    await updateFolder(cache, folder.id, { icon: '⚔️' });
    expect(await cache.folders.get(folder.id)).toMatchObject({ icon: '⚔️', name: 'Raids', version: 2 });
    const before = signals.count;
    await updateFolder(cache, 'missing', { name: 'Ghost' });
    expect(signals.count).toBe(before);
    expect(await cache.folders.get('missing')).toBeUndefined();
  });
});

describe('deleting folders', () => {
  const signals = countSignals();

  it('soft-deletes a folder with its notes and keeps the version', async () => {
    const cache = freshCache();
    const folder = await createFolder(cache, 'game-1', 'Raids');
    const note = await createNote(cache, folder.id);
    await deleteFolder(cache, folder.id);
    const deleted = await cache.folders.get(folder.id);
    expect(deleted).toMatchObject({ version: 1, dirty: 1, deletedAt: expect.any(Number) });
    expect((await cache.notes.get(note.id))?.deletedAt).toBe(deleted?.deletedAt);
  });

  it('purges a folder, its notes and their queued updates for good, without a signal', async () => {
    const cache = freshCache();
    const folder = await createFolder(cache, 'game-1', 'Raids');
    const note = await createNote(cache, folder.id);
    const other = await createNote(cache, 'folder-2');
    await cache.pendingY.bulkAdd([
      { noteId: note.id, update: new Uint8Array([1]) },
      { noteId: other.id, update: new Uint8Array([2]) },
    ]);
    const before = signals.count;
    await purgeFolder(cache, folder.id);
    expect(signals.count).toBe(before);
    expect(await cache.folders.get(folder.id)).toBeUndefined();
    expect(await cache.notes.get(note.id)).toBeUndefined();
    expect((await cache.pendingY.toArray()).map((row) => row.noteId)).toEqual([other.id]);
  });
});
