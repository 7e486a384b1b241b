import type pg from 'pg';
import type { Claims } from '../db';

export interface TopicRights {
  read: boolean;
  /** May send broadcasts on the topic. */
  write: boolean;
  /** May track presence on the topic. */
  presence: boolean;
}

async function asCallerIn(client: pg.PoolClient, claims: Claims, topic: string): Promise<void> {
  await client.query("select set_config('request.jwt.claims', $1, true), set_config('realtime.topic', $2, true)", [
    JSON.stringify(claims),
    topic,
  ]);
  await client.query(`set local role ${claims.role === 'authenticated' ? 'authenticated' : 'anon'}`);
}

async function mayInsert(client: pg.PoolClient, topic: string, extension: string): Promise<boolean> {
  await client.query('savepoint probe_write');
  return client
    .query('insert into realtime.messages (topic, extension, private) values ($1, $2, true)', [topic, extension])
    .then(
      () => true,
      () => client.query('rollback to savepoint probe_write').then(() => false),
    );
}

/**
 * What realtime.messages' row-level security grants the caller on a private
 * topic: reading a probe message means listening, inserting a broadcast or a
 * presence message means sending that kind. Everything is rolled back.
 */
export async function topicRights(pool: pg.Pool, claims: Claims, topic: string): Promise<TopicRights> {
  if (claims.role === 'service_role') return { read: true, write: true, presence: true };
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
    const write = await mayInsert(client, topic, 'broadcast');
    const presence = await mayInsert(client, topic, 'presence');
    return { read, write, presence };
  } finally {
    await client.query('rollback').catch(() => undefined);
    client.release();
  }
}
