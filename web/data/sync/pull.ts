// The pull of a run: the user's memberships, then games, folders and notes
// stamped after each table's cursor. The service stamps these rows in commit
// order, so reading strictly after the largest stamp seen misses nothing.
import type { CursorTable, FolderRow, Memberships, NoteRow } from './cloudPort';
import type { RunContext } from './runContext';
import { CURSOR_START, laterStamp } from './syncRecords';

/** Rows per cursor read; a full page is followed by the next one in the same run. */
export const PULL_PAGE = 1000;

/** The user's memberships, and the folders that were synced before they were read. */
export interface Rights {
  memberships: Memberships;
  syncedBefore: ReadonlySet<string>;
}

export async function readMemberships(ctx: RunContext): Promise<Rights> {
  // Only folders synced before the memberships are read may be purged for
  // lack of one: a folder uploaded meanwhile is not in the answer yet.
  const syncedBefore = await ctx.store.folderIds(true);
  const memberships = await ctx.ask((cloud) => cloud.readMemberships(ctx.userId));
  return { memberships, syncedBefore };
}

/** The pull, with memberships read after the last upload of the run. */
export async function pull(ctx: RunContext, rights: Rights): Promise<void> {
  const { memberships } = rights;
  const localBefore = await ctx.store.folderIds(false);
  // Each table has its own cursor, so the three first pages are asked for
  // together, after the memberships (a folder joined since is read with all
  // its notes). They are applied in order: folders decide which notes stay.
  const games = await firstPage(ctx, 'user_games', (after) =>
    ctx.ask((cloud) => cloud.readUserGames(ctx.userId, after, PULL_PAGE)),
  );
  const folders = await firstPage(ctx, 'folders', (after) => ctx.ask((cloud) => cloud.readFolders(after, PULL_PAGE)));
  const notes = await firstPage(ctx, 'notes', (after) => ctx.ask((cloud) => cloud.readNotes(after, PULL_PAGE)));
  await applyPages(ctx, games, (rows) => ctx.store.applyUserGames(rows, ctx.userId, ctx.now()));
  await pullFolders(ctx, folders, memberships, localBefore);
  await applyMemberships(ctx, rights);
  await ensureGames(ctx);
  await pullNotes(ctx, notes);
}

/** A table's rows past its cursor: the first page asked for, the next ones read as the pages are applied. */
interface CursorPages<T> {
  table: CursorTable;
  cursor: string;
  first: Promise<T[]>;
  read(after: string): Promise<T[]>;
}

/** Asks for a table's first page past its cursor without waiting for it. */
async function firstPage<T>(
  ctx: RunContext,
  table: CursorTable,
  read: (after: string) => Promise<T[]>,
): Promise<CursorPages<T>> {
  const cursor = await ctx.store.readCursor(table);
  const first = read(cursor);
  // Should the run fail before this page is used, its answer is dropped with the run.
  first.catch(() => undefined);
  return { table, cursor, first, read };
}

/** Pages read but not yet stored, at most: the reads run ahead of the writes by this much. */
export const PAGES_AHEAD = 2;

/** Rows of one page, and the cursor once they are stored. */
interface ReadPage<T> {
  rows: T[];
  cursor: string;
}

/**
 * Applies a table's pages, each before its stamps move the cursor. Each page
 * is asked for as soon as the one before it is in (its last stamp is the next
 * cursor), while earlier pages are stored.
 */
async function applyPages<T extends { updated_at: string }>(
  ctx: RunContext,
  pages: CursorPages<T>,
  apply: (rows: T[]) => Promise<void>,
): Promise<void> {
  const next = readAhead(pages);
  for (let page = await next(); page && page.rows.length > 0; page = await next()) {
    await apply(page.rows);
    await ctx.store.saveCursor(pages.table, page.cursor);
  }
}

/** A table's pages in order, read one after the other up to PAGES_AHEAD ahead of the caller; null past the last. */
function readAhead<T extends { updated_at: string }>(pages: CursorPages<T>): () => Promise<ReadPage<T> | null> {
  const page = (rows: T[], after: string): ReadPage<T> => ({
    rows,
    cursor: rows.reduce((latest, row) => laterStamp(latest, row.updated_at), after),
  });
  const waiting: Promise<ReadPage<T> | null>[] = [];
  let tail: Promise<ReadPage<T> | null> = pages.first.then((rows) => page(rows, pages.cursor));
  const queue = () => {
    // Should the run fail before this page is used, its answer is dropped with the run.
    tail.catch(() => undefined);
    waiting.push(tail);
  };
  const readOneMore = () => {
    tail = tail.then(async (last) =>
      last && last.rows.length === PULL_PAGE ? page(await pages.read(last.cursor), last.cursor) : null,
    );
    queue();
  };
  queue();
  for (let ahead = 1; ahead < PAGES_AHEAD; ahead++) readOneMore();
  return () => {
    readOneMore();
    return waiting.shift()!;
  };
}

async function pullFolders(
  ctx: RunContext,
  pages: CursorPages<FolderRow>,
  memberships: Memberships,
  localBefore: ReadonlySet<string>,
): Promise<void> {
  const seen = new Set<string>();
  await applyPages(ctx, pages, async (rows) => {
    for (const row of rows) seen.add(row.id);
    await ctx.store.oweNotes(await ctx.store.applyFolders(rows, memberships));
  });
  // Folders joined since: their rows may be older than the cursor.
  const joined = [...memberships.keys()].filter((id) => !localBefore.has(id) && !seen.has(id));
  if (joined.length === 0) return;
  const rows = await ctx.ask((cloud) => cloud.readFoldersById(joined));
  await ctx.store.oweNotes(await ctx.store.applyFolders(rows, memberships));
}

/** The memberships decide: another role is taken over, no membership purges the folder. */
export async function applyMemberships(ctx: RunContext, { memberships, syncedBefore }: Rights): Promise<void> {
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

async function pullNotes(ctx: RunContext, pages: CursorPages<NoteRow>): Promise<void> {
  await applyPages(ctx, pages, (rows) => ctx.store.applyNotes(rows));
  // Notes of folders new to the cache: those stamped after the old cursor
  // came with the pages above, the older ones are read here.
  const owed = await ctx.store.notesOwed();
  if (owed.length === 0) return;
  if (pages.cursor !== CURSOR_START) {
    await ctx.store.applyNotes(await ctx.ask((cloud) => cloud.readNotesOfFolders(owed, pages.cursor)));
  }
  await ctx.store.settleNotesOwed(owed);
}
