import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import pg from 'pg';
import type { Cluster } from './cluster';

const here = dirname(fileURLToPath(import.meta.url));
export const MIGRATIONS_DIR = resolve(here, '..', '..', 'supabase', 'migrations');

// bigint and numeric come back as text by default; counts and ids here fit a
// JavaScript number, as they do for PostgREST's JSON.
pg.types.setTypeParser(20, (value) => Number(value));

export type Claims = Record<string, unknown> & { role: string };

export function openPool(cluster: Cluster, max = 20): pg.Pool {
  const pool = new pg.Pool({
    host: cluster.socketDir,
    port: cluster.port,
    user: 'postgres',
    database: 'postgres',
    max,
  });
  // An idle connection closed by the server (on shutdown) is dropped by the pool.
  pool.on('error', (error: Error & { code?: string }) => {
    if (error.code !== '57P01') console.error('local cloud database:', error.message);
  });
  return pool;
}

/** Applies the compatibility layer, then every migration in file-name order. */
export async function applySchema(pool: pg.Pool): Promise<void> {
  await runScript(pool, readFileSync(join(here, 'compat.sql'), 'utf8'));
  const files = readdirSync(MIGRATIONS_DIR)
    .filter((name) => name.endsWith('.sql'))
    .sort();
  for (const file of files) await runScript(pool, readFileSync(join(MIGRATIONS_DIR, file), 'utf8'));
  await installChangeCapture(pool);
}

async function runScript(pool: pg.Pool, sql: string): Promise<void> {
  const client = await pool.connect();
  try {
    await client.query('begin');
    await client.query(sql);
    await client.query('commit');
  } catch (error) {
    await client.query('rollback');
    throw error;
  } finally {
    client.release();
  }
}

// Every table in the realtime publication reports its row changes.
async function installChangeCapture(pool: pg.Pool): Promise<void> {
  const { rows } = await pool.query<{ schemaname: string; tablename: string }>(
    "select schemaname, tablename from pg_publication_tables where pubname = 'supabase_realtime'",
  );
  for (const { schemaname, tablename } of rows) {
    const table = `${quoteIdent(schemaname)}.${quoteIdent(tablename)}`;
    await pool.query(`create trigger realtime_capture after insert or update or delete on ${table}
      for each row execute function realtime.capture_change()`);
  }
}

export function quoteIdent(name: string): string {
  return `"${name.replace(/"/g, '""')}"`;
}

/**
 * Runs `work` in one transaction as the caller: the database role from the
 * claims and the claims themselves, so that row-level security decides.
 */
export async function asCaller<T>(
  pool: pg.Pool,
  claims: Claims,
  work: (client: pg.PoolClient) => Promise<T>,
  settings: Record<string, string> = {},
): Promise<T> {
  const client = await pool.connect();
  try {
    await client.query('begin');
    // A runaway request cannot hold a connection for long.
    await client.query(
      "select set_config('request.jwt.claims', $1, true), set_config('statement_timeout', '10s', true)",
      [JSON.stringify(claims)],
    );
    for (const [name, value] of Object.entries(settings)) {
      await client.query('select set_config($1, $2, true)', [name, value]);
    }
    await client.query(`set local role ${roleName(claims.role)}`);
    const result = await work(client);
    await client.query('commit');
    return result;
  } catch (error) {
    await client.query('rollback').catch(() => undefined);
    throw error;
  } finally {
    client.release();
  }
}

const API_ROLES = new Set(['anon', 'authenticated', 'service_role']);

function roleName(role: string): string {
  if (!API_ROLES.has(role)) throw new Error(`Unknown role ${role}`);
  return role;
}
