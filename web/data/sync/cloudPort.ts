// What the sync engine needs of the cloud service, as rows in the service's
// own column names. The page's adapter is supabaseCloud.ts; tests use the
// same adapter against the local service, or fakeCloud.ts for scheduling.
import type { FolderRole } from '../records';

/** The user's role per folder: every membership row of the user. */
export type Memberships = ReadonlyMap<string, FolderRole>;

/**
 * How one row's write ended, when the service answered. Transport failures
 * and unexpected errors are thrown instead and abort the run.
 * - "exists": an insert found the id taken (code 23505);
 * - "refused": row-level security refused the write, or an update matched
 *   no row the user may change;
 * - "missing-parent": a row it refers to is not in the cloud (code 23503).
 */
export type WriteOutcome = 'ok' | 'exists' | 'refused' | 'missing-parent';

export interface UserGameRow {
  game_id: string;
  sort_order: number;
  pinned: boolean;
  updated_at: string;
  deleted_at: string | null;
  games: GameRow | null;
}

export interface GameRow {
  id: string;
  slug: string | null;
  name: string;
}

export interface FolderRow {
  id: string;
  game_id: string;
  owner_id: string;
  name: string;
  icon: string | null;
  color: string | null;
  sort_order: number;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
}

export interface NoteRow {
  id: string;
  folder_id: string;
  title: string;
  icon: string | null;
  sort_order: number;
  content_text: string;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
  version: number;
}

/** One note's changed fields in a request changing several notes. */
export type NoteChange = NoteFields & { id: string };

export interface NoteChanges {
  outcome: WriteOutcome;
  changed: string[];
}

/** The `user_games` columns a device writes; only those present are written over an existing row. */
export type UserGameFields = Partial<Pick<UserGameRow, 'sort_order' | 'pinned' | 'deleted_at'>>;
export type FolderFields = Partial<Pick<FolderRow, 'name' | 'icon' | 'color' | 'sort_order' | 'deleted_at'>>;
export type NoteFields = Partial<Pick<NoteRow, 'title' | 'icon' | 'sort_order' | 'content_text' | 'deleted_at'>> & {
  updated_by: string;
};

export type NewNoteRow = NoteFields & { id: string; folder_id: string; created_by: string };

/** The tables pulled with a time cursor. */
export type CursorTable = 'user_games' | 'folders' | 'notes';

export interface SyncCloud {
  /** The user the client is signed in as right now, or null. */
  sessionUserId(): Promise<string | null>;
  /** Lets go of what the port holds (listeners of the client); called when the engine stops. */
  close(): void;

  /** Catalogue slug to cloud game id, for every catalogue game. */
  readCatalog(): Promise<Record<string, string>>;
  /** Adds a custom game; an existing row is left as it is. */
  saveCustomGame(game: { id: string; name: string; created_by: string }): Promise<WriteOutcome>;
  /** Upserts the user's row of a game on (user, game). */
  saveUserGame(userId: string, gameId: string, fields: UserGameFields): Promise<WriteOutcome>;
  insertFolder(row: FolderFields & { id: string; game_id: string; owner_id: string }): Promise<WriteOutcome>;
  updateFolder(id: string, fields: FolderFields): Promise<WriteOutcome>;
  /**
   * Inserts new notes in one request, all or none: one refused or taken id
   * fails the whole batch with that outcome.
   */
  insertNotes(rows: readonly NewNoteRow[]): Promise<WriteOutcome>;
  updateNote(id: string, fields: NoteFields): Promise<WriteOutcome>;
  /**
   * Changes several notes in one request, each only in the fields it carries.
   * "ok" lists the notes changed (the others were refused by their rights);
   * any other outcome failed the whole call and changed none.
   */
  updateNotes(changes: readonly NoteChange[]): Promise<NoteChanges>;
  /** Appends one document update (bytes as bytea hex text). */
  insertNoteUpdate(row: { note_id: string; update: string; client_id: string; user_id: string }): Promise<WriteOutcome>;

  readMemberships(userId: string): Promise<Memberships>;
  /** The user's role in one folder, or null when not a member. */
  readMembership(userId: string, folderId: string): Promise<FolderRole | null>;
  /** The user's game rows stamped after `after`, oldest first. */
  readUserGames(userId: string, after: string, limit: number): Promise<UserGameRow[]>;
  readFolders(after: string, limit: number): Promise<FolderRow[]>;
  readFoldersById(ids: readonly string[]): Promise<FolderRow[]>;
  readNotes(after: string, limit: number): Promise<NoteRow[]>;
  /** Every note of the folders stamped at or before `upTo` (later ones come with the cursor). */
  readNotesOfFolders(folderIds: readonly string[], upTo: string): Promise<NoteRow[]>;
  readGames(ids: readonly string[]): Promise<GameRow[]>;
  readFolder(id: string): Promise<FolderRow | null>;
  readNote(id: string): Promise<NoteRow | null>;

  /**
   * Follows row changes of the user's game list, folders, memberships and
   * notes on the user's own channel; returns the function that leaves it.
   */
  watchChanges(userId: string, onChange: () => void): () => void;
}
