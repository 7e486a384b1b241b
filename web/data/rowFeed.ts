import type { DBCore, DBCoreMutateRequest, DBCoreTransaction, Middleware } from 'dexie';

/**
 * Committed rows carried to the other windows of the installation.
 *
 * Dexie tells other windows only which keys a commit touched, and each of
 * their live queries then reads its rows again. For the lists a player looks
 * at (games, folders, notes), the writing window posts the rows themselves
 * once its transaction has committed, so the other window can show them at
 * once; its own read follows and stays the authority.
 */
export const ROW_FEED_CHANNEL = 'tavrel-rows';

/** The tables whose rows are fed; the others only wake re-reads. */
export type FedTable = 'games' | 'folders' | 'notes';
const FED_TABLES: ReadonlySet<string> = new Set<FedTable>(['games', 'folders', 'notes']);

/**
 * Larger transactions (a first pull, an import) are left to the re-reads:
 * copying thousands of rows to every window would cost more than it saves.
 */
export const MAX_FED_ROWS = 100;

/** What one committed transaction did to one table. */
export interface RowChange {
  table: FedTable;
  /** Rows as written (added, replaced or updated). */
  put: readonly { id: string }[];
  /** Primary keys of rows removed outright. */
  deleted: readonly string[];
}

interface FeedMessage {
  /** The database written to. */
  db: string;
  /** The writing page, so that it ignores its own posts. */
  page: string;
  changes: RowChange[];
}

const PAGE_ID = crypto.randomUUID();

/** Changes collected per open read-write transaction; `null` once too large to feed. */
const collected = new WeakMap<DBCoreTransaction, RowChange[] | null>();

let channel: BroadcastChannel | null = null;
function feedChannel(): BroadcastChannel | null {
  if (!channel && typeof BroadcastChannel !== 'undefined') {
    channel = new BroadcastChannel(ROW_FEED_CHANNEL);
    channel.onmessage = (event: MessageEvent<FeedMessage>) => receive(event.data);
  }
  return channel;
}

function collect(request: DBCoreMutateRequest, table: FedTable): void {
  const changes = collected.get(request.trans);
  if (changes === undefined || changes === null) return;
  if (request.type === 'deleteRange') {
    collected.set(request.trans, null);
    return;
  }
  const change: RowChange =
    request.type === 'delete' ? { table, put: [], deleted: request.keys } : { table, put: request.values, deleted: [] };
  changes.push(change);
  const rows = changes.reduce((sum, { put, deleted }) => sum + put.length + deleted.length, 0);
  if (rows > MAX_FED_ROWS) collected.set(request.trans, null);
}

/** Posts each read-write transaction's changes to the fed tables once it has committed. */
export function rowFeed(dbName: string): Middleware<DBCore> {
  return {
    stack: 'dbcore',
    name: 'rowFeed',
    create: (down) => ({
      ...down,
      table(name) {
        const table = down.table(name);
        if (!FED_TABLES.has(name)) return table;
        return {
          ...table,
          // Chained on Dexie's own promise, which keeps the transaction's zone.
          mutate: (request) =>
            table.mutate(request).then((response) => {
              if (response.numFailures === 0) collect(request, name as FedTable);
              else if (collected.has(request.trans)) collected.set(request.trans, null);
              return response;
            }),
        };
      },
      transaction(tables, mode, options) {
        const transaction = down.transaction(tables, mode, options);
        if (mode === 'readwrite' && transaction instanceof EventTarget && tables.some((t) => FED_TABLES.has(t))) {
          collected.set(transaction, []);
          transaction.addEventListener('complete', () => {
            const changes = collected.get(transaction);
            if (changes?.length) feedChannel()?.postMessage({ db: dbName, page: PAGE_ID, changes } as FeedMessage);
          });
        }
        return transaction;
      },
    }),
  };
}

type FeedListener = (stamp: number, changes: readonly RowChange[]) => void;
const listeners = new Map<string, Set<FeedListener>>();

/** Counts the other windows' commits this page has received; a read started later sees them. */
let received = 0;

/** The number of fed commits received so far; stamp a read with it before it starts. */
export function receivedCommits(): number {
  return received;
}

function receive(message: FeedMessage): void {
  if (!message || message.page === PAGE_ID) return;
  const stamp = ++received;
  for (const listener of listeners.get(message.db) ?? []) listener(stamp, message.changes);
}

/** Calls `listener` with every commit another window makes to database `dbName`; returns the unsubscribe. */
export function onFedRows(dbName: string, listener: FeedListener): () => void {
  feedChannel();
  let set = listeners.get(dbName);
  if (!set) listeners.set(dbName, (set = new Set()));
  set.add(listener);
  return () => set.delete(listener);
}

/** Leaves the channel (tests). */
export function closeRowFeed(): void {
  channel?.close();
  channel = null;
}
