// The sync engine's side of the local cache: finding what to upload, marking
// it clean, and storing what a pull brought, each multi-row step in one
// transaction. Rows changed locally (dirty) are never overwritten here.
import type { Table } from 'dexie';
import { isSharedWithMe, purgeFolder } from '../folderOps';
import { isLive } from '../listOrder';
import { GAME_KEY_MOVES, readGameKeyMoves, type GameKeyMove } from '../gameKeyMoves';
import type { LocalCache } from '../localCache';
import type { FolderRecord, FolderRole, GameRecord, NoteRecord, PendingUpdate } from '../records';
import type { CursorTable, FolderRow, GameRow, Memberships, NoteRow, UserGameRow } from './cloudPort';
import {
  CURSOR_START,
  cloudTime,
  isCompleteNoteRow,
  pulledFolder,
  pulledGame,
  pulledNote,
  sharedGame,
} from './syncRecords';

export type SyncTable = 'games' | 'folders' | 'notes';
type SyncRecord = GameRecord | FolderRecord | NoteRecord;

/** The queued document updates of one note, in upload order. */
export interface PendingGroup {
  noteId: string;
  seqs: number[];
  updates: Uint8Array[];
}

const CATALOG_IDS = 'catalogIds';
const NOTES_OWED = 'notesOwed';
const cursorKey = (table: CursorTable) => `cursor:${table}`;

export class SyncStore {
  constructor(readonly db: LocalCache) {}

  private table(name: SyncTable) {
    return this.db[name] as unknown as Table<SyncRecord, string>;
  }

  async readCatalogIds(): Promise<Record<string, string>> {
    const stored = (await this.db.meta.get(CATALOG_IDS))?.value;
    return stored && typeof stored === 'object' ? (stored as Record<string, string>) : {};
  }

  async saveCatalogIds(ids: Record<string, string>): Promise<void> {
    await this.db.meta.put({ key: CATALOG_IDS, value: ids });
  }

  async readCursor(table: CursorTable): Promise<string> {
    const stored = (await this.db.meta.get(cursorKey(table)))?.value;
    return typeof stored === 'string' ? stored : CURSOR_START;
  }

  async saveCursor(table: CursorTable, stamp: string): Promise<void> {
    await this.db.meta.put({ key: cursorKey(table), value: stamp });
  }

  /**
   * Moves catalogue games made on this device (with a fresh id) to their
   * cloud id, with their folders, and records each move until the data kept
   * by game id outside the cache has followed it.
   */
  async adoptCatalogIds(catalogIds: Readonly<Record<string, string>>): Promise<void> {
    const db = this.db;
    await db.transaction('rw', db.games, db.folders, db.meta, async () => {
      const moves: GameKeyMove[] = [];
      for (const game of await db.games.toArray()) {
        const cloudId = game.slug ? catalogIds[game.slug] : undefined;
        if (!cloudId || cloudId === game.id) continue;
        const existing = await db.games.get(cloudId);
        if (!existing || (existing.deletedAt !== null && game.deletedAt === null)) {
          await db.games.put({ ...game, id: cloudId, dirty: 1 });
        }
        await db.folders.where('gameId').equals(game.id).modify({ gameId: cloudId });
        await db.games.delete(game.id);
        moves.push({ from: game.id, to: cloudId, carried: false });
      }
      if (moves.length > 0)
        await db.meta.put({ key: GAME_KEY_MOVES, value: [...(await readGameKeyMoves(db)), ...moves] });
    });
  }

  async uncarriedGameKeyMoves(): Promise<GameKeyMove[]> {
    return (await readGameKeyMoves(this.db)).filter((move) => !move.carried);
  }

  /** Records that the data kept by game id followed these moves. */
  async markGameKeysCarried(done: readonly GameKeyMove[]): Promise<void> {
    const db = this.db;
    await db.transaction('rw', db.meta, async () => {
      const moves = (await readGameKeyMoves(db)).map((move) =>
        done.some((old) => old.from === move.from && old.to === move.to) ? { ...move, carried: true } : move,
      );
      await db.meta.put({ key: GAME_KEY_MOVES, value: moves });
    });
  }

  /**
   * Folders that came into the cache whose older notes are still to be read.
   * Kept until read, so a run cut short between the two steps loses none.
   */
  async notesOwed(): Promise<string[]> {
    return ((await this.db.meta.get(NOTES_OWED))?.value as string[] | undefined) ?? [];
  }

  async oweNotes(folderIds: readonly string[]): Promise<void> {
    if (folderIds.length === 0) return;
    const db = this.db;
    await db.transaction('rw', db.meta, async () => {
      const owed = new Set([...(await this.notesOwed()), ...folderIds]);
      await db.meta.put({ key: NOTES_OWED, value: [...owed] });
    });
  }

  async settleNotesOwed(folderIds: readonly string[]): Promise<void> {
    const db = this.db;
    await db.transaction('rw', db.meta, async () => {
      const left = (await this.notesOwed()).filter((id) => !folderIds.includes(id));
      if (left.length > 0) await db.meta.put({ key: NOTES_OWED, value: left });
      else await db.meta.delete(NOTES_OWED);
    });
  }

  dirtyGames(): Promise<GameRecord[]> {
    return this.db.games.where('dirty').equals(1).toArray();
  }

  dirtyFolders(): Promise<FolderRecord[]> {
    return this.db.folders.where('dirty').equals(1).toArray();
  }

  dirtyNotes(): Promise<NoteRecord[]> {
    return this.db.notes.where('dirty').equals(1).sortBy('sortOrder');
  }

  /** Removes a row deleted before it was ever uploaded, unless it was uploaded or revived meanwhile. */
  async dropNeverSynced(name: SyncTable, id: string): Promise<void> {
    const table = this.table(name);
    await this.db.transaction('rw', table, async () => {
      const row = await table.get(id);
      if (row && row.synced === 0 && !isLive(row)) await table.delete(id);
    });
  }

  /**
   * After an upload: the rows are synced; a row stays dirty, with its changed
   * fields, when it changed while the upload was on its way.
   */
  async markClean(name: SyncTable, uploaded: readonly SyncRecord[], extra: Partial<SyncRecord> = {}): Promise<void> {
    const table = this.table(name);
    await this.db.transaction('rw', table, async () => {
      const rows = await table.bulkGet(uploaded.map((row) => row.id));
      const clean = rows.flatMap((row, index) => {
        if (!row) return [];
        const changedMeanwhile = row.updatedAt !== uploaded[index].updatedAt;
        return [
          {
            ...row,
            ...extra,
            synced: 1,
            dirty: changedMeanwhile ? 1 : 0,
            changed: changedMeanwhile ? row.changed : [],
          } as SyncRecord,
        ];
      });
      await table.bulkPut(clean);
    });
  }

  /** Drops local changes the user may not upload (the role rules); the next pull brings the cloud's row. */
  async discardChanges(name: SyncTable, id: string): Promise<void> {
    await this.table(name).update(id, { dirty: 0, changed: [] });
  }

  async pendingGroups(): Promise<PendingGroup[]> {
    const groups = new Map<string, PendingGroup>();
    for (const row of (await this.db.pendingY.orderBy('seq').toArray()) as Required<PendingUpdate>[]) {
      let group = groups.get(row.noteId);
      if (!group) groups.set(row.noteId, (group = { noteId: row.noteId, seqs: [], updates: [] }));
      group.seqs.push(row.seq);
      group.updates.push(row.update);
    }
    return [...groups.values()];
  }

  async deletePending(seqs: readonly number[]): Promise<void> {
    await this.db.pendingY.bulkDelete([...seqs]);
  }

  folder(id: string): Promise<FolderRecord | undefined> {
    return this.db.folders.get(id);
  }

  /** The cache's folders among these ids, by id. */
  async foldersById(ids: readonly string[]): Promise<Map<string, FolderRecord>> {
    const folders = await this.db.folders.bulkGet([...new Set(ids)]);
    return new Map(folders.flatMap((folder) => (folder ? [[folder.id, folder] as const] : [])));
  }

  game(id: string): Promise<GameRecord | undefined> {
    return this.db.games.get(id);
  }

  note(id: string): Promise<NoteRecord | undefined> {
    return this.db.notes.get(id);
  }

  async folderIds(onlySynced: boolean): Promise<Set<string>> {
    const folders = onlySynced
      ? this.db.folders.filter((folder) => folder.synced === 1)
      : this.db.folders.toCollection();
    return new Set((await folders.primaryKeys()) as string[]);
  }

  /** Purges a folder the user lost, unless it is not (or no longer) a synced folder. */
  async purgeSyncedFolder(folderId: string): Promise<void> {
    await purgeFolder(this.db, folderId, (folder) => folder.synced === 1);
  }

  async setFolderRole(folderId: string, role: FolderRole): Promise<void> {
    await this.db.folders.update(folderId, { role });
  }

  /** Stores the cloud's row of a folder over the local one, changes and all (the user may not make them). */
  async replaceFolder(row: FolderRow, role: FolderRole): Promise<void> {
    await this.db.folders.put(pulledFolder(await this.db.folders.get(row.id), row, role));
  }

  async replaceNote(row: NoteRow): Promise<void> {
    await this.db.notes.put(pulledNote(await this.db.notes.get(row.id), row));
  }

  /**
   * Applies the user's game rows. A removal keeps a game listed as shared
   * while live folders of other people remain in it.
   */
  async applyUserGames(rows: readonly UserGameRow[], userId: string, now: number): Promise<void> {
    const db = this.db;
    await db.transaction('rw', db.games, db.folders, async () => {
      for (const row of rows) {
        const local = await db.games.get(row.game_id);
        if (local?.dirty === 1) continue;
        if (row.deleted_at === null) {
          if (row.games) await db.games.put(pulledGame(local, row, row.games, now));
          continue;
        }
        if (!local) continue;
        const folders = await db.folders.where('gameId').equals(local.id).filter(isLive).toArray();
        const shared = folders.some((folder) => isSharedWithMe(folder, userId));
        await db.games.put(
          shared
            ? { ...local, deletedAt: null, viaShare: 1, synced: 1, changed: [] }
            : { ...local, deletedAt: cloudTime(row.deleted_at), synced: 1, changed: [] },
        );
      }
    });
  }

  /**
   * Stores pulled folders of which the user is a member, except those changed
   * locally; returns the ids of folders that were not in the cache before.
   */
  async applyFolders(rows: readonly FolderRow[], memberships: Memberships): Promise<string[]> {
    const db = this.db;
    return db.transaction('rw', db.folders, async () => {
      const added: string[] = [];
      for (const row of rows) {
        const role = memberships.get(row.id);
        if (!role) continue;
        const local = await db.folders.get(row.id);
        if (local?.dirty === 1) continue;
        await db.folders.put(pulledFolder(local, row, role));
        if (!local) added.push(row.id);
      }
      return added;
    });
  }

  /**
   * Stores pulled notes of folders in the cache, except those changed
   * locally. One index read finds the changed ones; stored notes are read
   * only for the fields a row lacks, so a page costs one write per row.
   */
  async applyNotes(rows: readonly NoteRow[]): Promise<void> {
    if (rows.length === 0) return;
    const db = this.db;
    await db.transaction('rw', db.notes, db.folders, async () => {
      const folderIds = [...new Set(rows.map((row) => row.folder_id))];
      const folders = await db.folders.bulkGet(folderIds);
      const present = new Set(folderIds.filter((_, index) => folders[index] !== undefined));
      const dirty = new Set(await db.notes.where('dirty').equals(1).primaryKeys());
      const wanted = rows.filter((row) => present.has(row.folder_id) && !dirty.has(row.id));
      const partial = wanted.filter((row) => !isCompleteNoteRow(row));
      const locals = new Map(
        (await db.notes.bulkGet(partial.map((row) => row.id))).flatMap((note) => (note ? [[note.id, note]] : [])),
      );
      await db.notes.bulkPut(wanted.map((row) => pulledNote(locals.get(row.id), row)));
    });
  }

  /** Games of live local folders that are missing, or deleted, in the cache. */
  async gamesWanted(): Promise<{ missing: string[]; deleted: string[] }> {
    const gameIds = new Set((await this.db.folders.filter(isLive).toArray()).map((folder) => folder.gameId));
    const games = await this.db.games.bulkGet([...gameIds]);
    const missing: string[] = [];
    const deleted: string[] = [];
    [...gameIds].forEach((id, index) => {
      const game = games[index];
      if (!game) missing.push(id);
      else if (!isLive(game)) deleted.push(id);
    });
    return { missing, deleted };
  }

  /** Lists games as shared: revives deleted ones and stores the rows read from the cloud. */
  async storeSharedGames(revive: readonly string[], rows: readonly GameRow[], now: number): Promise<void> {
    const db = this.db;
    await db.transaction('rw', db.games, async () => {
      for (const id of revive) {
        await db.games
          .where('id')
          .equals(id)
          .filter((game) => !isLive(game))
          .modify({ deletedAt: null, viaShare: 1, dirty: 0 });
      }
      for (const row of rows) {
        if (!(await db.games.get(row.id))) await db.games.add(sharedGame(row, now));
      }
    });
  }

  /** Rows waiting for upload: dirty games, folders and notes, and queued document updates. */
  async countPending(): Promise<number> {
    const db = this.db;
    const counts = await Promise.all([
      db.games.where('dirty').equals(1).count(),
      db.folders.where('dirty').equals(1).count(),
      db.notes.where('dirty').equals(1).count(),
      db.pendingY.count(),
    ]);
    return counts.reduce((sum, count) => sum + count, 0);
  }
}
