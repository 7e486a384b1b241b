/** A flag that is indexed or counted: stored as a number so IndexedDB can index it. */
export type Flag = 0 | 1;

/** The fields of each record that the user changes and the cloud stores. */
export type GameField = 'sortOrder' | 'deletedAt' | 'viaShare';
export type FolderField = 'name' | 'icon' | 'color' | 'sortOrder' | 'deletedAt';
export type NoteField = 'title' | 'icon' | 'body' | 'sortOrder' | 'deletedAt';

/**
 * The fields changed on this device since the row was last uploaded, so that
 * an upload writes only those over the cloud's row and leaves what others
 * changed alone. Absent on rows stored before it was kept: every field counts
 * as changed then.
 */
export type ChangedFields<F extends string> = readonly F[];

export interface GameRecord {
  id: string;
  /** Catalogue slug; null for a custom game. */
  slug: string | null;
  /** Trimmed, at most 80 characters. */
  name: string;
  /** "#" and six hex digits, from colorFor of the slug (or the name). */
  color: string;
  sortOrder: number;
  /** Taken from the cloud; the client never changes it. */
  pinned: boolean;
  createdAt: number;
  updatedAt: number;
  deletedAt: number | null;
  /** 1 while the row has local changes not yet uploaded. */
  dirty: Flag;
  /** 1 once the cloud knows the row. */
  synced: Flag;
  /** 1 when listed only because a folder shared with the user belongs to it. */
  viaShare: Flag;
  changed?: ChangedFields<GameField>;
}

export type FolderRole = 'admin' | 'editor' | 'viewer';

export interface FolderRecord {
  id: string;
  gameId: string;
  /** Trimmed, at most 60 characters, never empty. */
  name: string;
  /** One emoji; null is shown as the default folder icon. */
  icon: string | null;
  color: string | null;
  sortOrder: number;
  createdAt: number;
  updatedAt: number;
  deletedAt: number | null;
  /** 1 at creation, +1 on every local update; the cloud's value after a pull. */
  version: number;
  /** The current user's role in the folder. */
  role: FolderRole;
  /** The owner's user id; null for folders made in guest mode until uploaded. */
  ownerId: string | null;
  dirty: Flag;
  synced: Flag;
  changed?: ChangedFields<FolderField>;
}

export interface NoteRecord {
  id: string;
  folderId: string;
  /** At most 200 characters. */
  title: string;
  icon: string | null;
  /** Plain-text projection of the note's document, for previews, filtering and upload. */
  body: string;
  sortOrder: number;
  createdAt: number;
  updatedAt: number;
  deletedAt: number | null;
  version: number;
  dirty: Flag;
  synced: Flag;
  changed?: ChangedFields<NoteField>;
}

/** One queued document update of a note, uploaded in `seq` order. */
export interface PendingUpdate {
  seq?: number;
  noteId: string;
  /** One update in the Yjs update encoding, version 1. */
  update: Uint8Array;
}

export interface MetaRecord {
  key: string;
  value: unknown;
}

export type FolderPatch = Partial<Pick<FolderRecord, 'name' | 'icon' | 'color'>>;
export type NotePatch = Partial<Pick<NoteRecord, 'title' | 'icon' | 'body'>>;
