import type pg from 'pg';
import type { Claims } from '../db';

export interface TopicRights {
  read: boolean;
  write: boolean;
}

async function asCallerIn(client: pg.PoolClient, claims: Claims, topic: string): Promise<void> {
  await client.query("select set_config('request.jwt.claims', $1, true), set_config('realtime.topic', $2, true)", [
    JSON.stringify(claims),
    topic,
  ]);
  await client.query(`set local role ${claims.role === 'authenticated' ? 'authenticated' : 'anon'}`);
}

/**
 * What realtime.messages' row-level security grants the caller on a private
 * topic: reading a probe message means listening, inserting one means sending.
 * Everything is rolled back.
 */
export async function topicRights(pool: pg.Pool, claims: Claims, topic: string): Promise<TopicRights> {
  if (claims.role === 'service_role') return { read: true, write: true };
  const client = await pool.connect();
  try {
    await client.query('begin');
    const probe = await client.query<{ id: number }>(
      "insert into realtime.messages (topic, extension, private) values ($1, 'broadcast', true) returning id",
      [topic],
    );
    await asCallerIn(client, claims, topic);
    const read =
      (await client.query('select 1 from realtime.messages where id = $1', [probe.rows[0].id])).rows.length > 0;
    await client.query('savepoint probe_write');
    const write = await client
      .query("insert into realtime.messages (topic, extension, private) values ($1, 'broadcast', true)", [topic])
      .then(
        () => true,
        () => false,
      );
    return { read, write };
  } finally {
    await client.query('rollback').catch(() => undefined);
    client.release();
  }
}
