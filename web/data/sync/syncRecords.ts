// Pure rules between cache records and cloud rows: what an upload sends and
// what a pulled row becomes locally. Times are milliseconds in the cache and
// ISO-8601 text in the cloud.
import { isChanged } from '../changedFields';
import { colorFor } from '../colors';
import { cut } from '../listOrder';
import type { FolderRecord, FolderRole, GameRecord, NoteRecord } from '../records';
import type { FolderFields, FolderRow, GameRow, NoteFields, NoteRow, UserGameFields, UserGameRow } from './cloudPort';

/** The cloud keeps at most this much of a note's text beside its document. */
export const CONTENT_TEXT_MAX = 20_000;
/** Where a cursor starts: before every row. */
export const CURSOR_START = '1970-01-01T00:00:00Z';

export function isoTime(ms: number | null): string | null {
  return ms === null ? null : new Date(ms).toISOString();
}

export function cloudTime(iso: string | null): number | null {
  return iso === null ? null : Date.parse(iso);
}

/**
 * A stamp in microseconds since the epoch. The service's stamps carry
 * microseconds, which Date.parse drops; comparing those digits too keeps
 * two stamps of one millisecond apart.
 */
export function stampMicros(stamp: string): number {
  const fraction = /\.(\d+)/.exec(stamp)?.[1] ?? '';
  const micros = Number(fraction.padEnd(6, '0').slice(3, 6));
  return Date.parse(stamp) * 1000 + micros;
}

/** The later of two stamps. */
export function laterStamp(a: string, b: string): string {
  return stampMicros(b) > stampMicros(a) ? b : a;
}

/** Whether a cloud field goes out: every field of a row the cloud does not know yet, else the changed ones. */
function sends<F extends string>(row: { synced: 0 | 1; changed?: readonly F[] }, all: boolean, field: F): boolean {
  return all || row.synced === 0 || isChanged(row.changed, field);
}

/** The user's row of a game; a game listed only through shared folders counts as removed from the library. */
export function gameUpload(game: GameRecord, now: number, all = false): UserGameFields {
  const fields: UserGameFields = {};
  if (sends(game, all, 'sortOrder')) fields.sort_order = game.sortOrder;
  if (all || game.synced === 0) fields.pinned = game.pinned;
  if (sends(game, all, 'deletedAt') || sends(game, all, 'viaShare')) {
    fields.deleted_at = game.deletedAt !== null ? isoTime(game.deletedAt) : game.viaShare === 1 ? isoTime(now) : null;
  }
  return fields;
}

export function folderUpload(folder: FolderRecord, all = false): FolderFields {
  const fields: FolderFields = {};
  if (sends(folder, all, 'name')) fields.name = folder.name;
  if (sends(folder, all, 'icon')) fields.icon = folder.icon;
  if (sends(folder, all, 'color')) fields.color = folder.color;
  if (sends(folder, all, 'sortOrder')) fields.sort_order = folder.sortOrder;
  if (sends(folder, all, 'deletedAt')) fields.deleted_at = isoTime(folder.deletedAt);
  return fields;
}

export function noteUpload(note: NoteRecord, userId: string, all = false): NoteFields {
  const fields: NoteFields = { updated_by: userId };
  if (sends(note, all, 'title')) fields.title = note.title;
  if (sends(note, all, 'icon')) fields.icon = note.icon;
  if (sends(note, all, 'sortOrder')) fields.sort_order = note.sortOrder;
  if (sends(note, all, 'body')) fields.content_text = cut(note.body, CONTENT_TEXT_MAX);
  if (sends(note, all, 'deletedAt')) fields.deleted_at = isoTime(note.deletedAt);
  return fields;
}

/** Whether an upload of these fields would change anything beyond the uploader's name. */
export function writesSomething(fields: object): boolean {
  return Object.keys(fields).some((key) => key !== 'updated_by');
}

export function pulledGame(local: GameRecord | undefined, row: UserGameRow, game: GameRow, now: number): GameRecord {
  return {
    id: game.id,
    slug: game.slug,
    name: game.name,
    color: local?.color ?? colorFor(game.slug ?? game.name),
    sortOrder: row.sort_order,
    pinned: row.pinned,
    createdAt: local?.createdAt ?? now,
    updatedAt: cloudTime(row.updated_at) ?? now,
    deletedAt: null,
    dirty: 0,
    synced: 1,
    viaShare: 0,
    changed: [],
  };
}

/** A game the user sees only through a shared folder. */
export function sharedGame(game: GameRow, now: number): GameRecord {
  return {
    id: game.id,
    slug: game.slug,
    name: game.name,
    color: colorFor(game.slug ?? game.name),
    sortOrder: 1000,
    pinned: false,
    createdAt: now,
    updatedAt: now,
    deletedAt: null,
    dirty: 0,
    synced: 1,
    viaShare: 1,
    changed: [],
  };
}

export function pulledFolder(local: FolderRecord | undefined, row: FolderRow, role: FolderRole): FolderRecord {
  return {
    id: row.id,
    gameId: row.game_id,
    name: row.name,
    icon: row.icon,
    color: row.color,
    sortOrder: row.sort_order,
    createdAt: cloudTime(row.created_at) ?? local?.createdAt ?? 0,
    updatedAt: cloudTime(row.updated_at) ?? local?.updatedAt ?? 0,
    deletedAt: cloudTime(row.deleted_at),
    // The cloud keeps no folder version: the local count stays.
    version: local?.version ?? 1,
    role,
    ownerId: row.owner_id,
    dirty: 0,
    synced: 1,
    changed: [],
  };
}

/** Whether a pulled row carries every field `pulledNote` would otherwise take from the stored note. */
export function isCompleteNoteRow(row: NoteRow): boolean {
  return row.content_text != null && row.created_at != null && row.updated_at != null;
}

export function pulledNote(local: NoteRecord | undefined, row: NoteRow): NoteRecord {
  return {
    id: row.id,
    folderId: row.folder_id,
    title: row.title,
    icon: row.icon,
    body: row.content_text ?? local?.body ?? '',
    sortOrder: row.sort_order,
    createdAt: cloudTime(row.created_at) ?? local?.createdAt ?? 0,
    updatedAt: cloudTime(row.updated_at) ?? local?.updatedAt ?? 0,
    deletedAt: cloudTime(row.deleted_at),
    version: row.version,
    dirty: 0,
    synced: 1,
    changed: [],
  };
}
