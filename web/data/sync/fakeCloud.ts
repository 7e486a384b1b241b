// Test support: the cloud service in memory, with its rights rules for
// members (admins change folders, editors and admins write notes) and a
// stamp that grows with every write. Cases about the real service's
// behaviour run against the local service instead.
import type { FolderRole } from '../records';
import type {
  FolderFields,
  FolderRow,
  GameRow,
  NewNoteRow,
  NoteChange,
  NoteChanges,
  NoteFields,
  NoteRow,
  SyncCloud,
  UserGameFields,
  UserGameRow,
  WriteOutcome,
} from './cloudPort';

const RANK: Record<FolderRole, number> = { viewer: 0, editor: 1, admin: 2 };

export interface CloudCall {
  method: string;
  args: unknown[];
}

export class FakeCloud implements SyncCloud {
  readonly games = new Map<string, GameRow>();
  readonly userGames = new Map<string, Omit<UserGameRow, 'games'> & { user_id: string }>();
  readonly folders = new Map<string, FolderRow>();
  readonly notes = new Map<string, NoteRow & { updated_by?: string; created_by?: string }>();
  /** Folder id to user id to role. */
  readonly members = new Map<string, Map<string, FolderRole>>();
  readonly noteUpdates: { note_id: string; update: string; client_id: string; user_id: string }[] = [];
  readonly calls: CloudCall[] = [];
  /** While set, every call fails as a lost connection does. */
  offline = false;
  session: string | null;
  private stamps = 0;
  private readonly watchers = new Set<() => void>();
  private readonly gates: { method: string; open: Promise<void> }[] = [];

  constructor(userId: string) {
    this.session = userId;
  }

  // ---- setting up the service's state, as other users' writes would ----

  addCatalogGame(slug: string, name: string, id = crypto.randomUUID()): string {
    this.games.set(id, { id, slug, name });
    return id;
  }

  putFolder(
    row: Partial<FolderRow> & { id: string; game_id: string; owner_id: string },
    stamp = this.stamp(),
  ): FolderRow {
    const folder: FolderRow = {
      name: 'Shared',
      icon: null,
      color: null,
      sort_order: 0,
      created_at: stamp,
      deleted_at: null,
      ...this.folders.get(row.id),
      ...row,
      updated_at: stamp,
    };
    this.folders.set(folder.id, folder);
    if (!this.members.has(folder.id)) this.setMember(folder.id, folder.owner_id, 'admin');
    return folder;
  }

  putNote(row: Partial<NoteRow> & { id: string; folder_id: string }, stamp = this.stamp()): NoteRow {
    const previous = this.notes.get(row.id);
    const note: NoteRow = {
      title: 'Note',
      icon: null,
      sort_order: 0,
      content_text: '',
      created_at: stamp,
      deleted_at: null,
      ...previous,
      ...row,
      updated_at: stamp,
      version: (previous?.version ?? 0) + 1,
    };
    this.notes.set(note.id, note);
    return note;
  }

  setMember(folderId: string, userId: string, role: FolderRole | null): void {
    const members = this.members.get(folderId) ?? new Map<string, FolderRole>();
    if (role) members.set(userId, role);
    else members.delete(userId);
    this.members.set(folderId, members);
  }

  /** A stamp later than every one given before. */
  stamp(): string {
    return new Date(Date.UTC(2026, 0, 1) + ++this.stamps).toISOString();
  }

  /** A row change announced on the user's channel. */
  announceChange(): void {
    for (const watcher of this.watchers) watcher();
  }

  /** Holds the next call of `method` until the returned function is called. */
  hold(method: string): () => void {
    let release = () => {};
    this.gates.push({ method, open: new Promise<void>((resolve) => (release = resolve)) });
    return release;
  }

  callsOf(method: string): unknown[][] {
    return this.calls.filter((call) => call.method === method).map((call) => call.args);
  }

  // ---- the port ----

  async sessionUserId(): Promise<string | null> {
    return this.session;
  }

  close(): void {}

  async readCatalog(): Promise<Record<string, string>> {
    await this.call('readCatalog');
    return Object.fromEntries([...this.games.values()].filter((game) => game.slug).map((game) => [game.slug, game.id]));
  }

  async saveCustomGame(game: { id: string; name: string; created_by: string }): Promise<WriteOutcome> {
    await this.call('saveCustomGame', game);
    if (!this.games.has(game.id)) this.games.set(game.id, { id: game.id, name: game.name, slug: null });
    return 'ok';
  }

  async saveUserGame(userId: string, gameId: string, fields: UserGameFields): Promise<WriteOutcome> {
    await this.call('saveUserGame', userId, gameId, fields);
    if (userId !== this.session) return 'refused';
    if (!this.games.has(gameId)) return 'missing-parent';
    const key = `${userId}|${gameId}`;
    const previous = this.userGames.get(key) ?? { sort_order: 0, pinned: false, deleted_at: null };
    this.userGames.set(key, { ...previous, ...fields, user_id: userId, game_id: gameId, updated_at: this.stamp() });
    return 'ok';
  }

  async insertFolder(row: FolderFields & { id: string; game_id: string; owner_id: string }): Promise<WriteOutcome> {
    await this.call('insertFolder', row);
    if (this.folders.has(row.id)) return 'exists';
    if (row.owner_id !== this.session) return 'refused';
    if (!this.games.has(row.game_id)) return 'missing-parent';
    this.putFolder(row);
    return 'ok';
  }

  async updateFolder(id: string, fields: FolderFields): Promise<WriteOutcome> {
    await this.call('updateFolder', id, fields);
    if (!this.folders.has(id) || !this.hasRole(id, 'admin')) return 'refused';
    this.putFolder({ ...(this.folders.get(id) as FolderRow), ...fields });
    return 'ok';
  }

  async insertNotes(rows: readonly NewNoteRow[]): Promise<WriteOutcome> {
    await this.call('insertNotes', rows);
    for (const row of rows) {
      if (this.notes.has(row.id)) return 'exists';
      if (!this.folders.has(row.folder_id)) return 'missing-parent';
      if (!this.hasRole(row.folder_id, 'editor')) return 'refused';
    }
    for (const row of rows) this.putNote(row);
    return 'ok';
  }

  /** Ids of the notes inserted, per request. */
  insertedNoteIds(): string[][] {
    return this.callsOf('insertNotes').map(([rows]) => (rows as NewNoteRow[]).map((row) => row.id));
  }

  async updateNote(id: string, fields: NoteFields): Promise<WriteOutcome> {
    await this.call('updateNote', id, fields);
    const note = this.notes.get(id);
    if (!note || !this.hasRole(note.folder_id, 'editor')) return 'refused';
    this.putNote({ ...note, ...fields });
    return 'ok';
  }

  async updateNotes(changes: readonly NoteChange[]): Promise<NoteChanges> {
    await this.call('updateNotes', changes);
    const allowed = changes.filter(({ id }) => {
      const note = this.notes.get(id);
      return note !== undefined && this.hasRole(note.folder_id, 'editor');
    });
    for (const { id, ...fields } of allowed) this.putNote({ ...(this.notes.get(id) as NoteRow), ...fields });
    return { outcome: 'ok', changed: allowed.map(({ id }) => id) };
  }

  async insertNoteUpdate(row: {
    note_id: string;
    update: string;
    client_id: string;
    user_id: string;
  }): Promise<WriteOutcome> {
    await this.call('insertNoteUpdate', row);
    const note = this.notes.get(row.note_id);
    if (!note) return 'missing-parent';
    if (!this.hasRole(note.folder_id, 'editor')) return 'refused';
    this.noteUpdates.push(row);
    return 'ok';
  }

  async readMemberships(userId: string): Promise<Map<string, FolderRole>> {
    await this.call('readMemberships', userId);
    const roles = new Map<string, FolderRole>();
    for (const [folderId, members] of this.members) {
      const role = members.get(userId);
      if (role) roles.set(folderId, role);
    }
    return roles;
  }

  async readMembership(userId: string, folderId: string): Promise<FolderRole | null> {
    await this.call('readMembership', userId, folderId);
    return this.members.get(folderId)?.get(userId) ?? null;
  }

  async readUserGames(userId: string, after: string, limit: number): Promise<UserGameRow[]> {
    await this.call('readUserGames', userId, after, limit);
    const rows = [...this.userGames.values()].filter((row) => row.user_id === userId);
    return this.page(rows, after, limit).map(({ user_id: _user, ...row }) => ({
      ...row,
      games: this.games.get(row.game_id) ?? null,
    }));
  }

  async readFolders(after: string, limit: number): Promise<FolderRow[]> {
    await this.call('readFolders', after, limit);
    return this.page(this.visibleFolders(), after, limit);
  }

  async readFoldersById(ids: readonly string[]): Promise<FolderRow[]> {
    await this.call('readFoldersById', ids);
    return this.visibleFolders().filter((folder) => ids.includes(folder.id));
  }

  async readNotes(after: string, limit: number): Promise<NoteRow[]> {
    await this.call('readNotes', after, limit);
    return this.page(this.visibleNotes(), after, limit);
  }

  async readNotesOfFolders(folderIds: readonly string[], upTo: string): Promise<NoteRow[]> {
    await this.call('readNotesOfFolders', folderIds, upTo);
    return this.visibleNotes().filter((note) => folderIds.includes(note.folder_id) && note.updated_at <= upTo);
  }

  async readGames(ids: readonly string[]): Promise<GameRow[]> {
    await this.call('readGames', ids);
    return ids.flatMap((id) => this.games.get(id) ?? []);
  }

  async readFolder(id: string): Promise<FolderRow | null> {
    await this.call('readFolder', id);
    return this.visibleFolders().find((folder) => folder.id === id) ?? null;
  }

  async readNote(id: string): Promise<NoteRow | null> {
    await this.call('readNote', id);
    return this.visibleNotes().find((note) => note.id === id) ?? null;
  }

  watchChanges(_userId: string, onChange: () => void): () => void {
    this.watchers.add(onChange);
    return () => this.watchers.delete(onChange);
  }

  private async call(method: string, ...args: unknown[]): Promise<void> {
    this.calls.push({ method, args });
    const gate = this.gates.findIndex((held) => held.method === method);
    if (gate >= 0) await this.gates.splice(gate, 1)[0].open;
    if (this.offline) throw new TypeError('Failed to fetch');
  }

  private hasRole(folderId: string, least: FolderRole): boolean {
    const role = this.session ? this.members.get(folderId)?.get(this.session) : undefined;
    return role !== undefined && RANK[role] >= RANK[least];
  }

  private visibleFolders(): FolderRow[] {
    return [...this.folders.values()].filter((folder) => this.hasRole(folder.id, 'viewer'));
  }

  private visibleNotes(): NoteRow[] {
    return [...this.notes.values()].filter((note) => this.hasRole(note.folder_id, 'viewer'));
  }

  private page<T extends { updated_at: string }>(rows: T[], after: string, limit: number): T[] {
    return rows
      .filter((row) => Date.parse(row.updated_at) > Date.parse(after))
      .sort((a, b) => a.updated_at.localeCompare(b.updated_at))
      .slice(0, limit);
  }
}
