import pg from 'pg';
import type { Cluster } from '../cluster';
import type { ServiceContext } from '../context';
import { asCaller, quoteIdent, type Claims } from '../db';

export interface ChangeEvent {
  id: number;
  schema: string;
  table: string;
  type: 'INSERT' | 'UPDATE' | 'DELETE';
  record: Record<string, unknown> | null;
  oldRecord: Record<string, unknown> | null;
  commitTimestamp: string;
  columns: { name: string; type: string }[];
}

/** A subscriber's row-change binding: `filter` like "folder_id=eq.<id>". */
export interface ChangeBinding {
  id: number;
  event: string;
  schema: string;
  table: string | undefined;
  filter: string | undefined;
}

const FILTER = /^([A-Za-z_][A-Za-z0-9_]*)=(eq|neq|lt|lte|gt|gte|in)\.(.*)$/;

export function validFilter(filter: string | undefined): boolean {
  return filter === undefined || filter === '' || FILTER.test(filter);
}

function compare(left: unknown, op: string, right: string): boolean {
  if (left === null || left === undefined) return false;
  const value = typeof left === 'object' ? JSON.stringify(left) : String(left);
  if (op === 'eq') return value === right;
  if (op === 'neq') return value !== right;
  if (op === 'in')
    return right
      .replace(/^\(|\)$/g, '')
      .split(',')
      .map((v) => v.trim().replace(/^"|"$/g, ''))
      .includes(value);
  const numeric = typeof left === 'number' ? [left, Number(right)] : [value, right];
  const [a, b] = numeric as [number | string, number | string];
  return op === 'lt' ? a < b : op === 'lte' ? a <= b : op === 'gt' ? a > b : a >= b;
}

export function bindingMatches(binding: ChangeBinding, change: ChangeEvent): boolean {
  if (binding.schema !== '*' && binding.schema !== change.schema) return false;
  if (binding.table && binding.table !== '*' && binding.table !== change.table) return false;
  if (binding.event !== '*' && binding.event.toUpperCase() !== change.type) return false;
  // As hosted: filters do not hold deletes back (their rows are gone).
  if (!binding.filter || change.type === 'DELETE') return true;
  const match = FILTER.exec(binding.filter);
  const row = change.record ?? change.oldRecord ?? {};
  return match !== null && compare(row[match[1]], match[2], match[3]);
}

/** A broadcast the database sent with realtime.send. */
export interface DatabaseMessage {
  topic: string;
  event: string;
  payload: Record<string, unknown>;
  isPrivate: boolean;
}

/**
 * Follows realtime.changes and the broadcasts of realtime.send through LISTEN
 * and hands each on in commit order.
 */
export class ChangeFeed {
  private queue: Promise<void> = Promise.resolve();
  private readonly columnTypes = new Map<string, { name: string; type: string }[]>();

  private constructor(
    private readonly ctx: ServiceContext,
    private readonly listener: pg.Client,
    private readonly deliver: (change: ChangeEvent) => Promise<void>,
    private readonly deliverMessage: (message: DatabaseMessage) => void,
  ) {}

  static async start(
    ctx: ServiceContext,
    cluster: Cluster,
    deliver: (change: ChangeEvent) => Promise<void>,
    deliverMessage: (message: DatabaseMessage) => void,
  ): Promise<ChangeFeed> {
    const listener = new pg.Client({
      host: cluster.socketDir,
      port: cluster.port,
      user: 'postgres',
      database: 'postgres',
    });
    await listener.connect();
    const feed = new ChangeFeed(ctx, listener, deliver, deliverMessage);
    listener.on('notification', (note) => {
      const id = Number(note.payload);
      const work = note.channel === 'realtime_messages' ? () => feed.processMessage(id) : () => feed.process(id);
      feed.queue = feed.queue.then(work).catch((error) => console.error('local cloud realtime:', error));
    });
    listener.on('error', () => undefined);
    await listener.query('listen realtime_changes');
    await listener.query('listen realtime_messages');
    return feed;
  }

  async close(): Promise<void> {
    await this.listener.end().catch(() => undefined);
  }

  private async columns(schema: string, table: string) {
    const key = `${schema}.${table}`;
    if (!this.columnTypes.has(key)) {
      const { rows } = await this.ctx.pool.query<{ name: string; type: string }>(
        `select a.attname as name, t.typname as type from pg_attribute a join pg_type t on t.oid = a.atttypid
         where a.attrelid = to_regclass($1) and a.attnum > 0 and not a.attisdropped order by a.attnum`,
        [`${quoteIdent(schema)}.${quoteIdent(table)}`],
      );
      this.columnTypes.set(key, rows);
    }
    return this.columnTypes.get(key)!;
  }

  private async process(id: number): Promise<void> {
    const { rows } = await this.ctx.pool.query(
      'delete from realtime.changes where id = $1 returning schema_name, table_name, kind, record, old_record, committed_at',
      [id],
    );
    const row = rows[0];
    if (!row) return;
    await this.deliver({
      id,
      schema: row.schema_name,
      table: row.table_name,
      type: row.kind,
      record: row.record,
      oldRecord: row.old_record,
      commitTimestamp: (row.committed_at as Date).toISOString(),
      columns: await this.columns(row.schema_name, row.table_name),
    });
  }

  private async processMessage(id: number): Promise<void> {
    const { rows } = await this.ctx.pool.query(
      'delete from realtime.messages where id = $1 returning topic, event, payload, private',
      [id],
    );
    const row = rows[0];
    if (row)
      this.deliverMessage({ topic: row.topic, event: row.event, payload: row.payload ?? {}, isPrivate: row.private });
  }

  /**
   * Whether the subscriber is sent the change: inserts and updates when a
   * SELECT of the row as the subscriber finds it. Deletes go, as hosted
   * realtime sends them, to every subscriber allowed to read the table, since
   * row-level security cannot be tested on a row that is gone; they carry only
   * the primary key.
   */
  async visibleTo(claims: Claims, change: ChangeEvent): Promise<boolean> {
    const exp = Number(claims.exp ?? Infinity);
    if (exp * 1000 < Date.now()) return false;
    const table = `${quoteIdent(change.schema)}.${quoteIdent(change.table)}`;
    const relation = change.schema === 'public' ? this.ctx.catalog.relations.get(change.table) : undefined;
    if (!relation || !relation.primaryKey.length) return false;
    if (claims.role === 'service_role') return true;
    try {
      if (!change.record) {
        return await asCaller(
          this.ctx.pool,
          claims,
          async (client) =>
            (await client.query<{ ok: boolean }>("select has_table_privilege($1, 'select') as ok", [table])).rows[0].ok,
        );
      }
      const where = relation.primaryKey.map(
        (column, index) => `${quoteIdent(column)} = (($${index + 1})::jsonb #>> '{}')::${relation.columns.get(column)}`,
      );
      const values = relation.primaryKey.map((column) => JSON.stringify(change.record![column]));
      return await asCaller(
        this.ctx.pool,
        claims,
        async (client) =>
          (await client.query(`select 1 from ${table} where ${where.join(' and ')}`, values)).rows.length > 0,
      );
    } catch {
      return false;
    }
  }
}
