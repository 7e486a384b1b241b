// The four uploads of a run: games, folders, notes and queued document
// updates. A row the service refuses never stops the run: the user's current
// rights are read again for it, and the role rules decide whether its local
// changes wait or are dropped.
import { toByteaHex } from '../bytea';
import type { FolderRecord, FolderRole, GameRecord, NoteRecord } from '../records';
import type { NewNoteRow, WriteOutcome } from './cloudPort';
import type { RunContext } from './runContext';
import { folderUpload, gameUpload, noteUpload, writesSomething } from './syncRecords';

export async function pushGames(ctx: RunContext): Promise<void> {
  for (const game of await ctx.store.dirtyGames()) await pushGame(ctx, game);
}

async function pushGame(ctx: RunContext, game: GameRecord): Promise<void> {
  if (game.deletedAt !== null && game.synced === 0) return ctx.store.dropNeverSynced('games', game.id);
  // A catalogue game is uploaded under its catalogue entry's cloud id only.
  // Until the service's catalogue names it (the app's catalogue may be the
  // newer one) it waits, dirty, and the run goes on without it.
  if (game.slug && ctx.catalogIds[game.slug] !== game.id) return;
  if (!game.slug) {
    const saved = await ctx.ask((cloud) =>
      cloud.saveCustomGame({ id: game.id, name: game.name, created_by: ctx.userId }),
    );
    if (saved !== 'ok' && saved !== 'exists') return;
  }
  const outcome = await ctx.ask((cloud) => cloud.saveUserGame(ctx.userId, game.id, gameUpload(game, ctx.now())));
  if (outcome === 'ok') await ctx.store.markClean('games', [game]);
}

export async function pushFolders(ctx: RunContext): Promise<void> {
  for (const folder of await ctx.store.dirtyFolders()) await pushFolder(ctx, folder);
}

async function pushFolder(ctx: RunContext, folder: FolderRecord): Promise<void> {
  if (folder.deletedAt !== null && folder.synced === 0) return ctx.store.dropNeverSynced('folders', folder.id);
  // Only admins' folder changes are uploaded.
  if (folder.role !== 'admin') return ctx.store.discardChanges('folders', folder.id);
  if (folder.synced === 1) {
    const fields = folderUpload(folder);
    const outcome =
      Object.keys(fields).length > 0 ? await ctx.ask((cloud) => cloud.updateFolder(folder.id, fields)) : 'ok';
    return settleFolder(ctx, folder, outcome);
  }
  const game = await ctx.store.game(folder.gameId);
  if (game?.synced === 0) return; // its game is not in the cloud yet
  const fields = folderUpload(folder, true);
  let outcome = await ctx.ask((cloud) =>
    cloud.insertFolder({ id: folder.id, game_id: folder.gameId, owner_id: ctx.userId, ...fields }),
  );
  if (outcome === 'exists') outcome = await ctx.ask((cloud) => cloud.updateFolder(folder.id, fields));
  return settleFolder(ctx, folder, outcome, { ownerId: ctx.userId });
}

async function settleFolder(
  ctx: RunContext,
  folder: FolderRecord,
  outcome: WriteOutcome,
  extra: Partial<FolderRecord> = {},
): Promise<void> {
  if (outcome === 'ok') return ctx.store.markClean('folders', [folder], extra);
  // A missing game keeps the folder waiting; a refusal means the rights changed.
  if (outcome === 'refused') await recheckFolder(ctx, folder.id);
}

/** Notes per insert or change request: few requests, each well below request size limits. */
export const NOTES_PER_REQUEST = 200;

export async function pushNotes(ctx: RunContext): Promise<void> {
  const notes = await ctx.store.dirtyNotes();
  const folders = await ctx.store.foldersById(notes.map((note) => note.folderId));
  const changed: NoteRecord[] = [];
  const fresh: NoteRecord[] = [];
  for (const note of notes) {
    if (await mayUploadNote(ctx, note, folders.get(note.folderId))) (note.synced === 1 ? changed : fresh).push(note);
  }
  for (let start = 0; start < changed.length; start += NOTES_PER_REQUEST)
    await updateNotes(ctx, changed.slice(start, start + NOTES_PER_REQUEST));
  for (let start = 0; start < fresh.length; start += NOTES_PER_REQUEST)
    await insertNotes(ctx, fresh.slice(start, start + NOTES_PER_REQUEST));
}

/** Settles what needs no upload; true when the note's changes go to the cloud now. */
async function mayUploadNote(ctx: RunContext, note: NoteRecord, folder: FolderRecord | undefined): Promise<boolean> {
  if (note.deletedAt !== null && note.synced === 0) {
    await ctx.store.dropNeverSynced('notes', note.id);
    return false;
  }
  if (!folder || folder.synced === 0) return false; // uploaded after its folder
  if (folder.role === 'viewer') {
    await ctx.store.discardChanges('notes', note.id);
    return false;
  }
  return true;
}

/**
 * Changes to notes the cloud has go up together, each with only its changed
 * fields; a note the service left out was refused and is settled by its own
 * rights. When the whole request fails, each note is tried alone.
 */
async function updateNotes(ctx: RunContext, notes: readonly NoteRecord[]): Promise<void> {
  const uploads = notes.map((note) => ({ note, fields: noteUpload(note, ctx.userId) }));
  const idle = uploads.filter(({ fields }) => !writesSomething(fields)).map(({ note }) => note);
  if (idle.length > 0) await ctx.store.markClean('notes', idle);
  const sending = uploads.filter(({ fields }) => writesSomething(fields));
  if (sending.length === 0) return;
  const answer = await ctx.ask((cloud) =>
    cloud.updateNotes(sending.map(({ note, fields }) => ({ id: note.id, ...fields }))),
  );
  if (answer.outcome !== 'ok') {
    for (const { note, fields } of sending) {
      const outcome =
        sending.length === 1 ? answer.outcome : await ctx.ask((cloud) => cloud.updateNote(note.id, fields));
      await settleNote(ctx, note, outcome);
    }
    return;
  }
  const changed = new Set(answer.changed);
  await ctx.store.markClean(
    'notes',
    sending.filter(({ note }) => changed.has(note.id)).map(({ note }) => note),
  );
  for (const { note } of sending) if (!changed.has(note.id)) await settleNote(ctx, note, 'refused');
}

/** New notes go up together; when the batch fails, each note is tried alone and settled by its own outcome. */
async function insertNotes(ctx: RunContext, notes: readonly NoteRecord[]): Promise<void> {
  const rows = notes.map((note) => newNoteRow(ctx, note));
  const together = await ctx.ask((cloud) => cloud.insertNotes(rows));
  if (together === 'ok') return ctx.store.markClean('notes', notes);
  for (const [index, note] of notes.entries()) {
    let outcome = notes.length === 1 ? together : await ctx.ask((cloud) => cloud.insertNotes([rows[index]]));
    if (outcome === 'exists')
      outcome = await ctx.ask((cloud) => cloud.updateNote(note.id, noteUpload(note, ctx.userId, true)));
    await settleNote(ctx, note, outcome);
  }
}

function newNoteRow(ctx: RunContext, note: NoteRecord): NewNoteRow {
  return { id: note.id, folder_id: note.folderId, created_by: ctx.userId, ...noteUpload(note, ctx.userId, true) };
}

async function settleNote(ctx: RunContext, note: NoteRecord, outcome: WriteOutcome): Promise<void> {
  if (outcome === 'ok') return ctx.store.markClean('notes', [note]);
  const role = await recheckFolder(ctx, note.folderId);
  if (role !== 'viewer') return; // gone with its folder, or allowed again: it waits
  const row = await ctx.ask((cloud) => cloud.readNote(note.id));
  if (row) await ctx.store.replaceNote(row);
  else await ctx.store.discardChanges('notes', note.id);
}

/** Yjs loads with the first document upload: a page's start needs none of it. */
async function mergedUpdate(updates: Uint8Array[]): Promise<Uint8Array> {
  const { mergeUpdates } = await import('yjs');
  return mergeUpdates(updates);
}

export async function pushNoteUpdates(ctx: RunContext): Promise<void> {
  for (const group of await ctx.store.pendingGroups()) {
    const note = await ctx.store.note(group.noteId);
    const folder = note && (await ctx.store.folder(note.folderId));
    if (!note || !folder) {
      await ctx.store.deletePending(group.seqs);
      continue;
    }
    if (note.synced === 0) continue;
    if (folder.role === 'viewer') {
      await ctx.store.deletePending(group.seqs);
      continue;
    }
    const update = toByteaHex(await mergedUpdate(group.updates));
    const outcome = await ctx.ask((cloud) =>
      cloud.insertNoteUpdate({ note_id: note.id, update, client_id: ctx.clientId, user_id: ctx.userId }),
    );
    if (outcome === 'ok') {
      await ctx.store.deletePending(group.seqs);
      continue;
    }
    const role = await recheckFolder(ctx, folder.id);
    if (role === 'viewer') await ctx.store.deletePending(group.seqs);
  }
}

/**
 * Reads the user's current role in a folder after a refused write and applies
 * it: no membership purges the folder; a role below admin takes the cloud's
 * folder row over local changes. Returns the role (null when gone).
 */
export async function recheckFolder(ctx: RunContext, folderId: string): Promise<FolderRole | null> {
  const role = await ctx.ask((cloud) => cloud.readMembership(ctx.userId, folderId));
  if (!role) {
    await ctx.store.purgeSyncedFolder(folderId);
    return null;
  }
  if (role === 'admin') {
    await ctx.store.setFolderRole(folderId, role);
    return role;
  }
  const row = await ctx.ask((cloud) => cloud.readFolder(folderId));
  if (row) await ctx.store.replaceFolder(row, role);
  else await ctx.store.setFolderRole(folderId, role);
  return role;
}
