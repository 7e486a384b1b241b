import { createClient, type RealtimeChannel, type SupabaseClient } from '@supabase/supabase-js';
import { SignJWT } from 'jose';
import WebSocket from 'ws';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { runBarScenario } from '../scripts/bar-scenario';
import { eventually, outbox, signedInUser, startLocalService, type LocalService } from './service-harness';

let service: LocalService;
let alice: { sb: SupabaseClient; id: string };
let bob: { sb: SupabaseClient; id: string };
let carol: { sb: SupabaseClient; id: string };

beforeAll(async () => {
  service = await startLocalService();
  alice = await signedInUser(service, 'alice');
  bob = await signedInUser(service, 'bob');
  carol = await signedInUser(service, 'carol');
});

afterEach(async () => {
  for (const user of [alice, bob, carol]) await user?.sb.removeAllChannels();
});

afterAll(async () => {
  await service?.stop();
});

function subscribed(channel: RealtimeChannel): Promise<string> {
  return new Promise((resolve) => {
    channel.subscribe((status, error) => {
      if (status !== 'CLOSED') resolve(error ? `${status}: ${error.message}` : status);
    });
  });
}

/** A bare socket speaking the Phoenix text protocol, for what supabase-js never sends. */
async function rawSocket(target: LocalService): Promise<WebSocket> {
  const url = `${target.endpoint.replace('http', 'ws')}/realtime/v1/websocket?apikey=${target.publishableKey}&vsn=2.0.0`;
  const socket = new WebSocket(url);
  await new Promise((opened) => socket.once('open', opened));
  return socket;
}

async function sharedFolder(role: string): Promise<{ folderId: string; noteId: string }> {
  const game = await alice.sb.from('games').select('id').eq('slug', 'hades-ii').single();
  const folderId = crypto.randomUUID();
  await alice.sb.from('folders').insert({ id: folderId, game_id: game.data!.id, owner_id: alice.id, name: 'Runs' });
  const token = await alice.sb.rpc('create_invite', { fid: folderId, invite_role: role, expires: null, uses: null });
  expect((await bob.sb.rpc('accept_invite', { token: token.data })).data).toBe(folderId);
  const noteId = crypto.randomUUID();
  await alice.sb.from('notes').insert({ id: noteId, folder_id: folderId, title: 'Build', created_by: alice.id });
  return { folderId, noteId };
}

describe('broadcast and presence', () => {
  it('delivers a broadcast to the other client without echo to the sender', async () => {
    const seenByAlice: unknown[] = [];
    const seenByBob: unknown[] = [];
    const a = alice.sb
      .channel('room:lobby')
      .on('broadcast', { event: 'y' }, (message) => seenByAlice.push(message.payload));
    const b = bob.sb
      .channel('room:lobby')
      .on('broadcast', { event: 'y' }, (message) => seenByBob.push(message.payload));
    expect(await subscribed(a)).toBe('SUBSCRIBED');
    expect(await subscribed(b)).toBe('SUBSCRIBED');
    expect(await a.send({ type: 'broadcast', event: 'y', payload: { u: 'AQID' } })).toBe('ok');
    await eventually(() => (seenByBob.length ? true : undefined));
    // A client that has not joined sends over HTTP instead.
    expect(await carol.sb.channel('room:lobby').send({ type: 'broadcast', event: 'y', payload: { u: 'http' } })).toBe(
      'ok',
    );
    await eventually(() => (seenByBob.length === 2 ? true : undefined));
    const echo = bob.sb
      .channel('room:echo', { config: { broadcast: { self: true, ack: true } } })
      .on('broadcast', { event: 'aw' }, (message) => seenByBob.push(message.payload));
    expect(await subscribed(echo)).toBe('SUBSCRIBED');
    expect(await echo.send({ type: 'broadcast', event: 'aw', payload: { u: 'echo' } })).toBe('ok');
    await eventually(() => (seenByBob.length === 3 ? true : undefined));
    expect(seenByBob).toEqual([{ u: 'AQID' }, { u: 'http' }, { u: 'echo' }]);
    expect(seenByAlice).toEqual([{ u: 'http' }]);
  });

  it('delivers a broadcast whose topic is too long for a binary frame', async () => {
    const topic = `room:${'x'.repeat(300)}`;
    const seenByBob: unknown[] = [];
    const b = bob.sb.channel(topic).on('broadcast', { event: 'y' }, (message) => seenByBob.push(message.payload));
    expect(await subscribed(b)).toBe('SUBSCRIBED');
    // A client that sends broadcasts as text messages, where names have no length limit.
    const sender = await rawSocket(service);
    sender.send(JSON.stringify(['1', '1', `realtime:${topic}`, 'phx_join', { config: { private: false } }]));
    const payload = { type: 'broadcast', event: 'y', payload: { u: 'long' } };
    sender.send(JSON.stringify(['1', '2', `realtime:${topic}`, 'broadcast', payload]));
    await eventually(() => (seenByBob.length ? true : undefined));
    expect(seenByBob).toEqual([{ u: 'long' }]);
    sender.close();
  });

  it('shows presence to the other client and drops it when the client leaves', async () => {
    const a = alice.sb
      .channel('room:party', { config: { presence: { key: `${alice.id}:device-a` } } })
      .on('presence', { event: 'sync' }, () => undefined);
    const b = bob.sb.channel('room:party', { config: { presence: { key: `${bob.id}:device-b` } } });
    const left: string[] = [];
    b.on('presence', { event: 'sync' }, () => undefined).on('presence', { event: 'leave' }, ({ key }) =>
      left.push(key),
    );
    expect(await subscribed(a)).toBe('SUBSCRIBED');
    expect(await subscribed(b)).toBe('SUBSCRIBED');
    await a.track({ name: 'Alice', color: '#ff4d5a' });
    const state = await eventually(() => (Object.keys(b.presenceState()).length ? b.presenceState() : undefined));
    expect(state[`${alice.id}:device-a`]).toEqual([expect.objectContaining({ name: 'Alice', color: '#ff4d5a' })]);
    await alice.sb.removeChannel(a);
    await eventually(() => (left.length ? true : undefined));
    expect(left).toEqual([`${alice.id}:device-a`]);
    expect(b.presenceState()).toEqual({});
  });
});

describe('private channels', () => {
  it('admits folder members to a note channel and the owner to the sync channel only', async () => {
    const { noteId } = await sharedFolder('viewer');
    const join = (sb: SupabaseClient, topic: string) => subscribed(sb.channel(topic, { config: { private: true } }));
    expect(await join(bob.sb, `note:${noteId}`)).toBe('SUBSCRIBED');
    expect(await join(carol.sb, `note:${noteId}`)).toMatch(/^CHANNEL_ERROR: Unauthorized/);
    expect(await join(alice.sb, `tavrel-sync-${alice.id}`)).toBe('SUBSCRIBED');
    expect(await join(carol.sb, `tavrel-sync-${alice.id}`)).toMatch(/^CHANNEL_ERROR/);
  });
});

describe('row changes', () => {
  it('delivers a row change to a member only, a delete as its key alone, a removal to the removed user only', async () => {
    const { folderId } = await sharedFolder('editor');
    type Seen = { rows: Record<string, unknown>[]; deletes: Record<string, unknown>[]; memberships: unknown[] };
    const seen: Record<'bob' | 'carol', Seen> = {
      bob: { rows: [], deletes: [], memberships: [] },
      carol: { rows: [], deletes: [], memberships: [] },
    };
    for (const [name, user] of [
      ['bob', bob],
      ['carol', carol],
    ] as const) {
      const channel = user.sb
        .channel(`tavrel-sync-${user.id}`, { config: { private: true } })
        .on('postgres_changes', { event: '*', schema: 'public', table: 'notes' }, (payload) =>
          payload.eventType === 'DELETE'
            ? seen[name].deletes.push(payload.old as Record<string, unknown>)
            : seen[name].rows.push(payload.new as Record<string, unknown>),
        )
        .on('broadcast', { event: 'membership' }, (message) => seen[name].memberships.push(message.payload));
      expect(await subscribed(channel)).toBe('SUBSCRIBED');
    }
    const noteId = crypto.randomUUID();
    await alice.sb
      .from('notes')
      .insert({ id: noteId, folder_id: folderId, title: 'Secret route', created_by: alice.id });
    await alice.sb.from('notes').update({ title: 'Secret route 2' }).eq('id', noteId);
    await eventually(() => (seen.bob.rows.length === 2 ? true : undefined));
    expect(seen.bob.rows.map((row) => row.title)).toEqual(['Secret route', 'Secret route 2']);
    expect(seen.bob.rows[1].version).toBe(2);
    // As on the hosted service: a delete reaches every subscriber of the table, with the key only.
    await alice.sb.from('notes').delete().eq('id', noteId);
    await eventually(() => (seen.bob.deletes.length && seen.carol.deletes.length ? true : undefined));
    expect(seen.bob.deletes).toEqual([{ id: noteId }]);
    expect(seen.carol.deletes).toEqual([{ id: noteId }]);
    await alice.sb.from('folder_members').delete().eq('folder_id', folderId).eq('user_id', bob.id);
    await eventually(() => (seen.bob.memberships.length ? true : undefined));
    expect(seen.bob.memberships).toEqual([{ folder_id: folderId, change: 'delete' }]);
    expect(seen.carol.rows).toEqual([]);
    expect(seen.carol.memberships).toEqual([]);
  });

  it("meets the bar: an invited user sees the owner's note insert, an uninvited one reads nothing", async () => {
    const outcome = await runBarScenario({
      endpoint: service.endpoint,
      publishableKey: service.publishableKey,
      confirmationLink: async (email) => (await outbox(service, email))[0].link,
    });
    expect(outcome.joinedFolder).toBe(outcome.folderId);
    expect(outcome.receivedInsert).toMatchObject({ folder_id: outcome.folderId, title: 'Malenia', version: 1 });
    expect(outcome.outsiderFolders).toEqual([]);
    expect(outcome.outsiderNotes).toEqual([]);
    expect(outcome.outsiderMembers).toEqual([]);
  });
});

describe('note channels', () => {
  const noteChannel = (sb: SupabaseClient, noteId: string, key: string, isPrivate = true) =>
    sb.channel(`note:${noteId}`, { config: { private: isPrivate, presence: { key }, broadcast: { ack: true } } });

  it('lets a viewer listen and share presence but refuses its broadcasts', async () => {
    const { noteId } = await sharedFolder('viewer');
    const seenByAlice: unknown[] = [];
    const seenByBob: unknown[] = [];
    const a = noteChannel(alice.sb, noteId, `${alice.id}:a`)
      .on('broadcast', { event: 'y' }, (message) => seenByAlice.push(message.payload))
      .on('presence', { event: 'sync' }, () => undefined);
    const b = noteChannel(bob.sb, noteId, `${bob.id}:b`)
      .on('broadcast', { event: 'y' }, (message) => seenByBob.push(message.payload))
      .on('presence', { event: 'sync' }, () => undefined);
    expect(await subscribed(a)).toBe('SUBSCRIBED');
    expect(await subscribed(b)).toBe('SUBSCRIBED');
    expect(await b.send({ type: 'broadcast', event: 'y', payload: { u: 'forged' } })).toBe('error');
    expect(await b.track({ name: 'Bob', color: '#00ff00' })).toBe('ok');
    // The service handles one socket's messages in order: the presence came after the refused broadcast.
    await eventually(() => (a.presenceState()[`${bob.id}:b`] ? true : undefined));
    expect(await a.send({ type: 'broadcast', event: 'y', payload: { u: 'AQID' } })).toBe('ok');
    await eventually(() => (seenByBob.length ? true : undefined));
    expect(seenByBob).toEqual([{ u: 'AQID' }]);
    expect(seenByAlice).toEqual([]);
  });

  it('keeps a public channel of the same name apart from the private one', async () => {
    const { noteId } = await sharedFolder('editor');
    const seenByAlice: unknown[] = [];
    const seenByCarol: unknown[] = [];
    const a = noteChannel(alice.sb, noteId, `${alice.id}:a`)
      .on('broadcast', { event: 'y' }, (message) => seenByAlice.push(message.payload))
      .on('presence', { event: 'sync' }, () => undefined);
    const c = noteChannel(carol.sb, noteId, `${carol.id}:c`, false)
      .on('broadcast', { event: 'y' }, (message) => seenByCarol.push(message.payload))
      .on('presence', { event: 'sync' }, () => undefined);
    const b = noteChannel(bob.sb, noteId, `${bob.id}:b`).on('presence', { event: 'sync' }, () => undefined);
    expect(await subscribed(a)).toBe('SUBSCRIBED');
    expect(await subscribed(c)).toBe('SUBSCRIBED');
    expect(await c.send({ type: 'broadcast', event: 'y', payload: { u: 'injected' } })).toBe('ok');
    expect(await c.track({ name: 'Carol', color: '#000000' })).toBe('ok');
    expect(await a.send({ type: 'broadcast', event: 'y', payload: { u: 'private' } })).toBe('ok');
    expect(await subscribed(b)).toBe('SUBSCRIBED');
    expect(await b.track({ name: 'Bob', color: '#00ff00' })).toBe('ok');
    await eventually(() => (a.presenceState()[`${bob.id}:b`] ? true : undefined));
    expect(Object.keys(a.presenceState())).toEqual([`${bob.id}:b`]);
    expect(seenByAlice).toEqual([]);
    expect(seenByCarol).toEqual([]);
  });

  it('puts a member out of the channel as soon as the membership is deleted', async () => {
    const { folderId, noteId } = await sharedFolder('editor');
    const a = noteChannel(alice.sb, noteId, `${alice.id}:a`).on('presence', { event: 'sync' }, () => undefined);
    const statuses: string[] = [];
    const b = noteChannel(bob.sb, noteId, `${bob.id}:b`);
    expect(await subscribed(a)).toBe('SUBSCRIBED');
    b.subscribe((status, error) => statuses.push(error ? `${status}: ${error.message}` : status));
    await eventually(() => (statuses.includes('SUBSCRIBED') ? true : undefined));
    await b.track({ name: 'Bob', color: '#00ff00' });
    await eventually(() => (a.presenceState()[`${bob.id}:b`] ? true : undefined));
    await alice.sb.from('folder_members').delete().eq('folder_id', folderId).eq('user_id', bob.id);
    await eventually(() => (a.presenceState()[`${bob.id}:b`] ? undefined : true));
    await eventually(() => (statuses.includes('CLOSED') ? true : undefined));
  });
});

describe('note compaction against the service', () => {
  it('folds rows only once the service ages them', async () => {
    const { noteId } = await sharedFolder('editor');
    for (const update of ['\\x01', '\\x02']) {
      expect((await bob.sb.from('note_updates').insert({ note_id: noteId, update, user_id: bob.id })).error).toBeNull();
    }
    const ids = async () =>
      ((await alice.sb.from('note_updates').select('id').eq('note_id', noteId).order('id')).data ?? []).map(
        (row) => row.id as number,
      );
    const written = await ids();
    await bob.sb.rpc('compact_note', { nid: noteId, state: '\\xaa', upto: written[1] });
    expect(await ids()).toEqual(written);
    const hook = await fetch(`${service.endpoint}/__note_updates/backdate`, {
      method: 'POST',
      headers: { apikey: service.secretKey, 'content-type': 'application/json' },
      body: JSON.stringify({ note_id: noteId, seconds: 120 }),
    });
    expect(hook.status).toBe(204);
    await bob.sb.rpc('compact_note', { nid: noteId, state: '\\xaa', upto: written[1] });
    expect(await ids()).toEqual([]);
    const note = await alice.sb.from('notes').select('ydoc_state, ydoc_upto').eq('id', noteId).single();
    expect(note.data).toEqual({ ydoc_state: '\\xaa', ydoc_upto: written[1] });
  });

  it('keeps its test hooks behind the secret key', async () => {
    for (const path of ['/__realtime/drop', '/__note_updates/backdate']) {
      const answer = await fetch(`${service.endpoint}${path}`, {
        method: 'POST',
        headers: { apikey: service.publishableKey },
      });
      expect(answer.status).toBe(403);
    }
  });
});

describe('silent sockets and expired tokens', () => {
  const JWT_SECRET = 'a-fixed-secret-for-this-suite-only-0123456789';
  let quick: LocalService;
  // Heartbeats well inside the service's short timeout.
  const fastClient = () =>
    createClient(quick.endpoint, quick.publishableKey, {
      auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
      realtime: { transport: WebSocket as never, heartbeatIntervalMs: 250 },
    });

  beforeAll(async () => {
    quick = await startLocalService({ TAVREL_LOCAL_JWT_SECRET: JWT_SECRET, TAVREL_LOCAL_REALTIME_TIMEOUT_MS: '3000' });
  });

  afterAll(async () => {
    await quick?.stop();
  });

  it('drops the presence of a client that stops sending heartbeats', async () => {
    const watcher = fastClient();
    const room = watcher.channel('room:ghosts').on('presence', { event: 'sync' }, () => undefined);
    expect(await subscribed(room)).toBe('SUBSCRIBED');
    const ghost = await rawSocket(quick);
    const join = { config: { presence: { key: 'ghost' }, broadcast: {}, private: false } };
    ghost.send(JSON.stringify(['1', '1', 'realtime:room:ghosts', 'phx_join', join]));
    ghost.send(
      JSON.stringify([
        '1',
        '2',
        'realtime:room:ghosts',
        'presence',
        { type: 'presence', event: 'track', payload: { name: 'Ghost' } },
      ]),
    );
    await eventually(() => (room.presenceState().ghost ? true : undefined));
    const closed = new Promise((done) => ghost.once('close', done));
    // The ghost says nothing more; the service closes its socket and its presence leaves.
    await eventually(() => (room.presenceState().ghost ? undefined : true));
    await closed;
    await watcher.removeAllChannels();
  });

  it('closes a private channel when the token it joined with expires', async () => {
    const user = await signedInUser(quick, 'dana');
    const token = await new SignJWT({ role: 'authenticated', sub: user.id, aal: 'aal1' })
      .setProtectedHeader({ alg: 'HS256', typ: 'JWT' })
      .setExpirationTime(Math.floor(Date.now() / 1000) + 6)
      .sign(new TextEncoder().encode(JWT_SECRET));
    const sb = fastClient();
    await sb.realtime.setAuth(token);
    const statuses: string[] = [];
    sb.channel(`tavrel-sync-${user.id}`, { config: { private: true } }).subscribe((status, error) =>
      statuses.push(error ? `${status}: ${error.message}` : status),
    );
    await eventually(() => (statuses.length ? true : undefined));
    expect(statuses[0]).toBe('SUBSCRIBED');
    await eventually(() => (statuses.includes('CLOSED') ? true : undefined));
    await sb.removeAllChannels();
  });
});
