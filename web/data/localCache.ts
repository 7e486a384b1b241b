import Dexie, { type Table } from 'dexie';
import { quotaWatch, reportCacheError } from './cacheProblem';
import { rowFeed } from './rowFeed';
import type { FolderRecord, GameRecord, MetaRecord, NoteRecord, PendingUpdate } from './records';

export const GUEST_CACHE_NAME = 'tavrel-guest';

/** Index specifications per schema version; the first entry is the primary key. */
export const SCHEMA_V1 = {
  games: 'id, slug, sortOrder',
  folders: 'id, gameId, sortOrder',
  notes: 'id, folderId, sortOrder, updatedAt',
  meta: 'key',
} as const;

export const SCHEMA_V2 = {
  games: 'id, slug, sortOrder, dirty',
  folders: 'id, gameId, sortOrder, dirty',
  notes: 'id, folderId, sortOrder, updatedAt, dirty',
  pendingY: '++seq, noteId',
  meta: 'key',
} as const;

/**
 * Notes are looked up by folder and by whether they changed locally only: a
 * first pull stores thousands of them, and every index is one more write per
 * note. Rows are kept as they are.
 */
export const SCHEMA_V3 = { ...SCHEMA_V2, notes: 'id, folderId, dirty' } as const;

/**
 * A new note goes after the folder's last one, which the position index finds
 * without reading every note of the folder, bodies and all. The same index
 * finds a folder's notes (as its first part), so a pull still writes two
 * indexes per note. Positions are always numbers (the cloud's are integers,
 * never null), so every note is in it.
 */
export const SCHEMA_V4 = { ...SCHEMA_V3, notes: 'id, [folderId+sortOrder], dirty' } as const;

/** The web client's offline store of one user (or of the guest). */
export class LocalCache extends Dexie {
  games!: Table<GameRecord, string>;
  folders!: Table<FolderRecord, string>;
  notes!: Table<NoteRecord, string>;
  pendingY!: Table<PendingUpdate, number>;
  meta!: Table<MetaRecord, string>;

  constructor(name: string) {
    super(name);
    this.use(quotaWatch);
    this.use(rowFeed(name));
    this.version(1).stores(SCHEMA_V1);
    // Rows from version 1 predate sync: they are local, unsynced, owned work.
    this.version(2)
      .stores(SCHEMA_V2)
      .upgrade(async (tx) => {
        await tx.table('games').toCollection().modify({ dirty: 1, synced: 0, viaShare: 0 });
        await tx.table('folders').toCollection().modify({ dirty: 1, synced: 0, role: 'admin', ownerId: null });
        await tx.table('notes').toCollection().modify({ dirty: 1, synced: 0 });
      });
    this.version(3).stores(SCHEMA_V3);
    this.version(4).stores(SCHEMA_V4);
  }
}

const openCaches = new Map<string, LocalCache>();

/** The page's cache of that name; one instance per name for the page's lifetime. */
export function openCache(name: string): LocalCache {
  let cache = openCaches.get(name);
  if (!cache) {
    cache = new LocalCache(name);
    openCaches.set(name, cache);
    // Opened now rather than by the first query, so a refusal is explained at once.
    cache.open().catch((error: unknown) => reportCacheError(error, true));
  }
  return cache;
}

export function userCacheName(userId: string): string {
  return `tavrel-u-${userId}`;
}

/** Name of the per-note document store (and of its same-installation channel). */
export function noteDocName(cache: LocalCache, noteId: string): string {
  return `${cache.name}-y-${noteId}`;
}

let currentUser: string | null = null;

/** Recorded by the auth provider whenever the signed-in user changes. */
export function setCurrentUser(userId: string | null): void {
  currentUser = userId;
}

export function currentUserId(): string | null {
  return currentUser;
}
