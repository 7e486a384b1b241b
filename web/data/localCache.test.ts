import { describe, expect, it } from 'vitest';
import { freshCache } from './testCache';
import Dexie from 'dexie';
import { LocalCache, noteDocName, openCache, SCHEMA_V1, SCHEMA_V2, userCacheName } from './localCache';
import { newId } from './ids';
import { createNote } from './noteOps';

async function writeVersionOne(name: string): Promise<void> {
  const old = new Dexie(name);
  old.version(1).stores(SCHEMA_V1);
  await old.table('games').add({ id: 'g1', slug: 'valorant', name: 'Valorant', sortOrder: 1, createdAt: 1 });
  await old.table('folders').add({ id: 'f1', gameId: 'g1', name: 'Maps', sortOrder: 1, createdAt: 1 });
  await old.table('notes').add({ id: 'n1', folderId: 'f1', title: 'Ascent', sortOrder: 1, updatedAt: 5 });
  await old.table('meta').put({ key: 'catalogIds', value: { valorant: 'c1' } });
  old.close();
}

describe('LocalCache schema', () => {
  it('upgrades a version-1 database to local, unsynced, owned work', async () => {
    const name = `tavrel-test-${newId()}`;
    await writeVersionOne(name);
    const cache = freshCache(name);
    expect(await cache.games.get('g1')).toMatchObject({ name: 'Valorant', dirty: 1, synced: 0, viaShare: 0 });
    expect(await cache.folders.get('f1')).toMatchObject({ dirty: 1, synced: 0, role: 'admin', ownerId: null });
    expect(await cache.notes.get('n1')).toMatchObject({ title: 'Ascent', dirty: 1, synced: 0 });
    expect(await cache.meta.get('catalogIds')).toEqual({ key: 'catalogIds', value: { valorant: 'c1' } });
    for (const table of [cache.games, cache.folders, cache.notes]) {
      expect(await table.where('dirty').equals(1).count()).toBe(1);
    }
    expect(await cache.pendingY.add({ noteId: 'n1', update: new Uint8Array([0, 0]) })).toBe(1);
  });

  it('keeps every note of a version-2 database, found by folder, by local change and by position', async () => {
    const name = `tavrel-test-${newId()}`;
    const old = new Dexie(name);
    old.version(2).stores(SCHEMA_V2);
    const note = { folderId: 'f1', title: 'Ascent', body: 'Smoke A', sortOrder: 1, updatedAt: 5, synced: 1 };
    await old.table('notes').bulkAdd([
      { ...note, id: 'n1', dirty: 0 },
      { ...note, id: 'n2', dirty: 1, changed: ['title'] },
      { ...note, id: 'n3', folderId: 'f2', dirty: 0 },
    ]);
    old.close();
    const cache = freshCache(name);
    expect(await cache.notes.get('n2')).toEqual({ ...note, id: 'n2', dirty: 1, changed: ['title'] });
    expect(await cache.notes.where('folderId').equals('f1').primaryKeys()).toEqual(['n1', 'n2']);
    expect(await cache.notes.where('dirty').equals(1).primaryKeys()).toEqual(['n2']);
    expect((await createNote(cache, 'f1')).sortOrder).toBe(2);
  });

  it('gives the stores their indexes', () => {
    const cache = freshCache();
    const indexes = (table: string) => cache.table(table).schema.indexes.map((index) => index.name);
    expect(indexes('games')).toEqual(['slug', 'sortOrder', 'dirty']);
    expect(indexes('folders')).toEqual(['gameId', 'sortOrder', 'dirty']);
    expect(indexes('notes')).toEqual(['[folderId+sortOrder]', 'dirty']);
    expect(indexes('pendingY')).toEqual(['noteId']);
    expect(cache.pendingY.schema.primKey).toMatchObject({ name: 'seq', auto: true });
  });
});

describe('cache names', () => {
  it('names user caches and per-note document stores', () => {
    expect(userCacheName('u-1')).toBe('tavrel-u-u-1');
    expect(noteDocName(new LocalCache('tavrel-guest'), 'n-9')).toBe('tavrel-guest-y-n-9');
  });

  it('keeps one cache instance per name', () => {
    const name = `tavrel-test-${newId()}`;
    const cache = openCache(name);
    expect(openCache(name)).toBe(cache);
    expect(openCache(`${name}-other`)).not.toBe(cache);
    cache.close();
    openCache(`${name}-other`).close();
  });
});
