// The pull of a run: the user's memberships, then games, folders and notes
// stamped after each table's cursor. The service stamps these rows in commit
// order, so reading strictly after the largest stamp seen misses nothing.
import type { CursorTable, Memberships } from './cloudPort';
import type { RunContext } from './runContext';
import { CURSOR_START, laterStamp } from './syncRecords';

/** Rows per cursor read; a full page is followed by the next one in the same run. */
export const PULL_PAGE = 1000;

export function readMemberships(ctx: RunContext): Promise<Memberships> {
  return ctx.ask((cloud) => cloud.readMemberships(ctx.userId));
}

export async function pull(ctx: RunContext): Promise<void> {
  // Only folders synced before the memberships are read may be purged for
  // lack of one: a folder uploaded meanwhile is not in the answer yet.
  const syncedBefore = await ctx.store.folderIds(true);
  const memberships = await readMemberships(ctx);
  await pullGames(ctx);
  await pullFolders(ctx, memberships);
  await applyMemberships(ctx, memberships, syncedBefore);
  await ensureGames(ctx);
  await pullNotes(ctx);
}

/**
 * Reads a table's rows past its cursor page by page, applying each page
 * before its stamps move the cursor. The next page is asked for while the
 * current one is stored.
 */
async function readPastCursor<T extends { updated_at: string }>(
  ctx: RunContext,
  table: CursorTable,
  read: (after: string) => Promise<T[]>,
  apply: (rows: T[]) => Promise<void>,
): Promise<void> {
  let cursor = await ctx.store.readCursor(table);
  let next: Promise<T[]> | null = read(cursor);
  while (next) {
    const rows: T[] = await next;
    if (rows.length === 0) return;
    cursor = rows.reduce((latest, row) => laterStamp(latest, row.updated_at), cursor);
    next = rows.length < PULL_PAGE ? null : read(cursor);
    // Should storing fail, the read ahead is dropped with the run.
    next?.catch(() => undefined);
    await apply(rows);
    await ctx.store.saveCursor(table, cursor);
  }
}

async function pullGames(ctx: RunContext): Promise<void> {
  await readPastCursor(
    ctx,
    'user_games',
    (after) => ctx.ask((cloud) => cloud.readUserGames(ctx.userId, after, PULL_PAGE)),
    (rows) => ctx.store.applyUserGames(rows, ctx.userId, ctx.now()),
  );
}

async function pullFolders(ctx: RunContext, memberships: Memberships): Promise<void> {
  const localBefore = await ctx.store.folderIds(false);
  const seen = new Set<string>();
  await readPastCursor(
    ctx,
    'folders',
    (after) => ctx.ask((cloud) => cloud.readFolders(after, PULL_PAGE)),
    async (rows) => {
      for (const row of rows) seen.add(row.id);
      await ctx.store.oweNotes(await ctx.store.applyFolders(rows, memberships));
    },
  );
  // Folders joined since: their rows may be older than the cursor.
  const joined = [...memberships.keys()].filter((id) => !localBefore.has(id) && !seen.has(id));
  if (joined.length === 0) return;
  const rows = await ctx.ask((cloud) => cloud.readFoldersById(joined));
  await ctx.store.oweNotes(await ctx.store.applyFolders(rows, memberships));
}

/** The memberships decide: another role is taken over, no membership purges the folder. */
export async function applyMemberships(
  ctx: RunContext,
  memberships: Memberships,
  syncedBefore: ReadonlySet<string>,
): Promise<void> {
  for (const folderId of syncedBefore) {
    const folder = await ctx.store.folder(folderId);
    if (!folder) continue;
    const role = memberships.get(folderId);
    if (!role) await ctx.store.purgeSyncedFolder(folderId);
    else if (folder.role !== role) await ctx.store.setFolderRole(folderId, role);
  }
}

/** Every live local folder's game is listed: missing ones are read from the cloud, deleted ones revived, as shared. */
async function ensureGames(ctx: RunContext): Promise<void> {
  const { missing, deleted } = await ctx.store.gamesWanted();
  if (missing.length === 0 && deleted.length === 0) return;
  const rows = missing.length > 0 ? await ctx.ask((cloud) => cloud.readGames(missing)) : [];
  await ctx.store.storeSharedGames(deleted, rows, ctx.now());
}

async function pullNotes(ctx: RunContext): Promise<void> {
  const cursorBefore = await ctx.store.readCursor('notes');
  await readPastCursor(
    ctx,
    'notes',
    (after) => ctx.ask((cloud) => cloud.readNotes(after, PULL_PAGE)),
    (rows) => ctx.store.applyNotes(rows),
  );
  // Notes of folders new to the cache: those stamped after the old cursor
  // came with the pages above, the older ones are read here.
  const owed = await ctx.store.notesOwed();
  if (owed.length === 0) return;
  if (cursorBefore !== CURSOR_START) {
    await ctx.store.applyNotes(await ctx.ask((cloud) => cloud.readNotesOfFolders(owed, cursorBefore)));
  }
  await ctx.store.settleNotesOwed(owed);
}
