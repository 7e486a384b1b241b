// The sync engine's cloud port over the cloud client library (supabase-js).
import type { PostgrestError, SupabaseClient } from '@supabase/supabase-js';
import type { FolderRole } from '../records';
import type {
  FolderRow,
  GameRow,
  NoteChange,
  NoteChanges,
  NoteRow,
  SyncCloud,
  UserGameRow,
  WriteOutcome,
} from './cloudPort';

const NOTE_COLUMNS =
  'id, folder_id, title, icon, sort_order, content_text, created_at, updated_at, deleted_at, version';
const USER_GAME_COLUMNS = 'game_id, sort_order, pinned, updated_at, deleted_at, games(id, name, slug)';
/** Rows per request when reading without a cursor (the hosted service caps answers at 1,000 rows). */
const PAGE = 1000;
/** Ids per "in" list, so that request addresses stay short. */
const IDS_PER_REQUEST = 100;
/** The tables whose row changes wake the engine. */
const WATCHED_TABLES = ['user_games', 'folders', 'notes'] as const;
/** What the service broadcasts on the user's own channel when one of the user's memberships changes. */
const MEMBERSHIP_EVENT = 'membership';

const OUTCOMES: Record<string, WriteOutcome> = { '23505': 'exists', '42501': 'refused', '23503': 'missing-parent' };

/** A failure the engine cannot settle for one row: it aborts the run with the service's message. */
function failure(error: PostgrestError): Error {
  return new Error(error.message || `The cloud answered ${error.code}`);
}

function outcomeOf(error: PostgrestError | null): WriteOutcome {
  if (!error) return 'ok';
  const outcome = OUTCOMES[error.code];
  if (outcome) return outcome;
  throw failure(error);
}

function rowsOf<T>({ data, error }: { data: unknown; error: PostgrestError | null }): T[] {
  if (error) throw failure(error);
  return (data ?? []) as T[];
}

function chunks<T>(items: readonly T[], size: number): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < items.length; i += size) out.push(items.slice(i, i + size));
  return out;
}

export class SupabaseCloud implements SyncCloud {
  /** The signed-in user as the client last reported it; undefined until the first answer. */
  private user: string | null | undefined;
  private readonly stopFollowing: () => void;

  constructor(private readonly client: SupabaseClient) {
    const { data } = client.auth.onAuthStateChange((_event, session) => {
      this.user = session?.user.id ?? null;
    });
    this.stopFollowing = () => data.subscription.unsubscribe();
  }

  async sessionUserId(): Promise<string | null> {
    if (this.user === undefined) this.user = (await this.client.auth.getSession()).data.session?.user.id ?? null;
    return this.user;
  }

  close(): void {
    this.stopFollowing();
  }

  async readCatalog(): Promise<Record<string, string>> {
    const rows = rowsOf<GameRow>(await this.client.from('games').select('id, slug').not('slug', 'is', null));
    return Object.fromEntries(rows.map((row) => [row.slug as string, row.id]));
  }

  async saveCustomGame(game: { id: string; name: string; created_by: string }): Promise<WriteOutcome> {
    const answer = await this.client
      .from('games')
      .upsert({ ...game, is_custom: true }, { onConflict: 'id', ignoreDuplicates: true });
    return outcomeOf(answer.error);
  }

  async saveUserGame(userId: string, gameId: string, fields: object): Promise<WriteOutcome> {
    const answer = await this.client
      .from('user_games')
      .upsert({ user_id: userId, game_id: gameId, ...fields }, { onConflict: 'user_id,game_id' });
    return outcomeOf(answer.error);
  }

  async insertFolder(row: object): Promise<WriteOutcome> {
    return outcomeOf((await this.client.from('folders').insert(row)).error);
  }

  updateFolder(id: string, fields: object): Promise<WriteOutcome> {
    return this.updateRow('folders', id, fields);
  }

  async insertNotes(rows: readonly object[]): Promise<WriteOutcome> {
    // Rows of one insert must share their columns; every new note sends the same fields.
    return outcomeOf((await this.client.from('notes').insert([...rows])).error);
  }

  updateNote(id: string, fields: object): Promise<WriteOutcome> {
    return this.updateRow('notes', id, fields);
  }

  async updateNotes(changes: readonly NoteChange[]): Promise<NoteChanges> {
    const answer = await this.client.rpc('update_notes', { changes });
    const outcome = outcomeOf(answer.error);
    const changed = outcome === 'ok' ? rowsOf<{ id: string }>(answer).map((row) => row.id) : [];
    return { outcome, changed };
  }

  async insertNoteUpdate(row: object): Promise<WriteOutcome> {
    return outcomeOf((await this.client.from('note_updates').insert(row)).error);
  }

  /** Row-level security hides a row it will not let the user change: an update then matches none. */
  private async updateRow(table: 'folders' | 'notes', id: string, fields: object): Promise<WriteOutcome> {
    const answer = await this.client.from(table).update(fields).eq('id', id).select('id');
    const outcome = outcomeOf(answer.error);
    return outcome === 'ok' && (answer.data ?? []).length === 0 ? 'refused' : outcome;
  }

  async readMemberships(userId: string): Promise<Map<string, FolderRole>> {
    const rows = await this.readAllById<{ folder_id: string; role: FolderRole }>(
      'folder_members',
      'folder_id',
      'folder_id, role',
      (query) => query.eq('user_id', userId),
    );
    return new Map(rows.map((row) => [row.folder_id, row.role]));
  }

  async readMembership(userId: string, folderId: string): Promise<FolderRole | null> {
    const [row] = rowsOf<{ role: FolderRole }>(
      await this.client.from('folder_members').select('role').eq('user_id', userId).eq('folder_id', folderId),
    );
    return row?.role ?? null;
  }

  async readUserGames(userId: string, after: string, limit: number): Promise<UserGameRow[]> {
    return rowsOf<UserGameRow>(
      await this.client
        .from('user_games')
        .select(USER_GAME_COLUMNS)
        .eq('user_id', userId)
        .gt('updated_at', after)
        .order('updated_at')
        .limit(limit),
    );
  }

  async readFolders(after: string, limit: number): Promise<FolderRow[]> {
    return rowsOf<FolderRow>(
      await this.client.from('folders').select('*').gt('updated_at', after).order('updated_at').limit(limit),
    );
  }

  async readFoldersById(ids: readonly string[]): Promise<FolderRow[]> {
    const rows: FolderRow[] = [];
    for (const part of chunks(ids, IDS_PER_REQUEST)) {
      rows.push(...rowsOf<FolderRow>(await this.client.from('folders').select('*').in('id', part)));
    }
    return rows;
  }

  async readNotes(after: string, limit: number): Promise<NoteRow[]> {
    return rowsOf<NoteRow>(
      await this.client.from('notes').select(NOTE_COLUMNS).gt('updated_at', after).order('updated_at').limit(limit),
    );
  }

  async readNotesOfFolders(folderIds: readonly string[], upTo: string): Promise<NoteRow[]> {
    const rows: NoteRow[] = [];
    for (const part of chunks(folderIds, IDS_PER_REQUEST)) {
      rows.push(
        ...(await this.readAllById<NoteRow>('notes', 'id', NOTE_COLUMNS, (query) =>
          query.in('folder_id', part).lte('updated_at', upTo),
        )),
      );
    }
    return rows;
  }

  async readGames(ids: readonly string[]): Promise<GameRow[]> {
    const rows: GameRow[] = [];
    for (const part of chunks(ids, IDS_PER_REQUEST)) {
      rows.push(...rowsOf<GameRow>(await this.client.from('games').select('id, name, slug').in('id', part)));
    }
    return rows;
  }

  async readFolder(id: string): Promise<FolderRow | null> {
    return rowsOf<FolderRow>(await this.client.from('folders').select('*').eq('id', id))[0] ?? null;
  }

  async readNote(id: string): Promise<NoteRow | null> {
    return rowsOf<NoteRow>(await this.client.from('notes').select(NOTE_COLUMNS).eq('id', id))[0] ?? null;
  }

  watchChanges(userId: string, onChange: () => void): () => void {
    const channel = this.client.channel(`tavrel-sync-${userId}`, { config: { private: true } });
    for (const table of WATCHED_TABLES)
      channel.on('postgres_changes', { event: '*', schema: 'public', table }, onChange);
    channel.on('broadcast', { event: MEMBERSHIP_EVENT }, onChange);
    channel.subscribe();
    return () => {
      void this.client.removeChannel(channel);
    };
  }

  /** Every matching row, a page at a time in the order of a unique column (a changing table skips no row). */
  private async readAllById<T extends object>(
    table: string,
    key: string,
    columns: string,
    narrow: (
      query: ReturnType<ReturnType<SupabaseClient['from']>['select']>,
    ) => ReturnType<ReturnType<SupabaseClient['from']>['select']>,
  ): Promise<T[]> {
    const rows: T[] = [];
    let last: string | null = null;
    for (;;) {
      let query = narrow(this.client.from(table).select(columns));
      if (last !== null) query = query.gt(key, last);
      const page = rowsOf<T>(await query.order(key).limit(PAGE));
      rows.push(...page);
      if (page.length < PAGE) return rows;
      last = String((page[page.length - 1] as Record<string, unknown>)[key]);
    }
  }
}
