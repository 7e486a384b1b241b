import { randomUUID } from 'node:crypto';
import type pg from 'pg';
import { startCluster, type Cluster } from '../local/cluster';
import { applySchema, asCaller, openPool } from '../local/db';

export interface SchemaHarness {
  cluster: Cluster;
  pool: pg.Pool;
  stop(): Promise<void>;
}

/** A fresh cluster with the compatibility layer and the migrations applied. */
export async function startSchema(): Promise<SchemaHarness> {
  const cluster = await startCluster();
  const pool = openPool(cluster);
  try {
    await applySchema(pool);
  } catch (error) {
    await pool.end();
    await cluster.stop();
    throw error;
  }
  return {
    cluster,
    pool,
    async stop() {
      await pool.end();
      await cluster.stop();
    },
  };
}

export async function createUser(pool: pg.Pool, name: string): Promise<string> {
  const id = randomUUID();
  await pool.query(
    `insert into auth.users (id, email, encrypted_password, email_confirmed_at, raw_user_meta_data)
     values ($1, $2, 'x', now(), jsonb_build_object('display_name', $3::text))`,
    [id, `${name}-${id.slice(0, 8)}@example.test`, name],
  );
  return id;
}

/** Runs one statement as the signed-in user `userId`. */
export function asUser<T extends pg.QueryResultRow = pg.QueryResultRow>(
  pool: pg.Pool,
  userId: string,
  sql: string,
  params: unknown[] = [],
): Promise<pg.QueryResult<T>> {
  return asCaller(pool, { role: 'authenticated', sub: userId }, (client) => client.query<T>(sql, params));
}
