import type { RealtimeChannel, SupabaseClient } from '@supabase/supabase-js';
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
  it('delivers a row change to a member and not to a non-member', async () => {
    const { folderId } = await sharedFolder('editor');
    const changes = { bob: [] as Record<string, unknown>[], carol: [] as Record<string, unknown>[] };
    for (const [name, user] of [
      ['bob', bob],
      ['carol', carol],
    ] as const) {
      const channel = user.sb
        .channel(`tavrel-sync-${user.id}`)
        .on('postgres_changes', { event: '*', schema: 'public', table: 'notes' }, (payload) =>
          changes[name].push(payload.new as Record<string, unknown>),
        )
        .on('postgres_changes', { event: 'DELETE', schema: 'public', table: 'folder_members' }, (payload) =>
          changes[name].push(payload.old as Record<string, unknown>),
        );
      expect(await subscribed(channel)).toBe('SUBSCRIBED');
    }
    const noteId = crypto.randomUUID();
    await alice.sb
      .from('notes')
      .insert({ id: noteId, folder_id: folderId, title: 'Secret route', created_by: alice.id });
    await alice.sb.from('notes').update({ title: 'Secret route 2' }).eq('id', noteId);
    await eventually(() => (changes.bob.length === 2 ? true : undefined));
    expect(changes.bob.map((row) => row.title)).toEqual(['Secret route', 'Secret route 2']);
    expect(changes.bob[1].version).toBe(2);
    await alice.sb.from('folder_members').delete().eq('folder_id', folderId).eq('user_id', bob.id);
    const removal = await eventually(() => changes.bob.find((row) => row.user_id === bob.id));
    expect(removal).toMatchObject({ folder_id: folderId, user_id: bob.id });
    expect(changes.bob).toHaveLength(3);
    expect(changes.carol).toEqual([]);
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
