// The sync engine against the local service: real PostgreSQL with its
// row-level security, the real client library, caches in an in-memory
// IndexedDB. Runs are started with syncNow; realtime starts one by itself.
import { eventually as cacheEventually, freshCache } from '../../web/data/testCache';
import type { SupabaseClient } from '@supabase/supabase-js';
import * as Y from 'yjs';
import { IndexeddbPersistence } from 'y-indexeddb';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createFolder } from '../../web/data/folderOps';
import { addGame } from '../../web/data/gameOps';
import { noteDocName, setCurrentUser, type LocalCache } from '../../web/data/localCache';
import { readInvites, readMembers, revokeInvite, setMemberRole } from '../../web/data/sharing';
import { createNote, setNoteBody, updateNote } from '../../web/data/noteOps';
import { writeParagraph } from '../../web/data/noteDocTesting';
import type { SyncEnvironment } from '../../web/data/sync/enginePorts';
import { SupabaseCloud } from '../../web/data/sync/supabaseCloud';
import { SyncEngine } from '../../web/data/sync/syncEngine';
import { moveGuestNotes } from '../../web/workspace/notes/guestImport';
import { signedInUser, startLocalService, type LocalService } from './service-harness';

type Account = { sb: SupabaseClient; id: string };

let service: LocalService;
let alice: Account;
let bob: Account;
const engines: SyncEngine[] = [];

/** The page signals stay quiet: runs come from syncNow, the realtime channel and the timers. */
const quietPage: SyncEnvironment = { isOnline: () => true, listen: () => () => {} };

function device(account: Account, cache: LocalCache = freshCache()): { cache: LocalCache; engine: SyncEngine } {
  const engine = new SyncEngine({
    cache,
    cloud: new SupabaseCloud(account.sb),
    userId: account.id,
    clientId: crypto.randomUUID(),
    environment: quietPage,
  });
  engines.push(engine);
  return { cache, engine };
}

async function synced(engine: SyncEngine): Promise<void> {
  await engine.syncNow();
  expect(engine.getSnapshot()).toMatchObject({ status: 'idle', error: null });
}

async function catalogGameId(slug: string): Promise<string> {
  return (await alice.sb.from('games').select('id').eq('slug', slug).single()).data!.id;
}

/** A folder of Alice's with one note, shared with Bob in `role`. */
async function aliceShares(role: string, name = 'Runs'): Promise<{ folderId: string; noteId: string }> {
  const folderId = crypto.randomUUID();
  expect(
    (
      await alice.sb
        .from('folders')
        .insert({ id: folderId, game_id: await catalogGameId('hades-ii'), owner_id: alice.id, name })
    ).error,
  ).toBeNull();
  const token = await alice.sb.rpc('create_invite', { fid: folderId, invite_role: role, expires: null, uses: null });
  expect((await bob.sb.rpc('accept_invite', { token: token.data })).data).toBe(folderId);
  const noteId = crypto.randomUUID();
  await alice.sb
    .from('notes')
    .insert({ id: noteId, folder_id: folderId, title: 'Build', content_text: 'first', created_by: alice.id });
  return { folderId, noteId };
}

function setRole(folderId: string, userId: string, role: string) {
  return alice.sb
    .from('folder_members')
    .update({ role })
    .eq('folder_id', folderId)
    .eq('user_id', userId)
    .select('role');
}

beforeAll(async () => {
  service = await startLocalService();
  alice = await signedInUser(service, 'alice');
  bob = await signedInUser(service, 'bob');
});

afterEach(() => {
  for (const engine of engines.splice(0)) engine.stop();
  setCurrentUser(null);
});

afterAll(async () => {
  for (const account of [alice, bob]) await account?.sb.removeAllChannels();
  await service?.stop();
});

describe('the cloud port under row-level security', () => {
  it('tells a refused write apart from a success and a taken id', async () => {
    const { folderId, noteId } = await aliceShares('viewer');
    const cloud = new SupabaseCloud(bob.sb);
    try {
      expect(await cloud.updateNote(noteId, { title: 'Nope', updated_by: bob.id })).toBe('refused');
      expect(
        await cloud.insertNotes([
          { id: crypto.randomUUID(), folder_id: folderId, title: 'Nope', created_by: bob.id, updated_by: bob.id },
        ]),
      ).toBe('refused');
      expect(await cloud.updateFolder(folderId, { name: 'Nope' })).toBe('refused');
      expect(await cloud.insertNoteUpdate({ note_id: noteId, update: '\\x00', client_id: 'c', user_id: bob.id })).toBe(
        'refused',
      );
      expect(
        await cloud.insertFolder({
          id: folderId,
          game_id: await catalogGameId('hades-ii'),
          owner_id: bob.id,
          name: 'Taken',
        }),
      ).toBe('exists');
      expect((await alice.sb.from('notes').select('title').eq('id', noteId).single()).data?.title).toBe('Build');
    } finally {
      cloud.close();
    }
  });

  it('changes several notes in one call, each only in the fields sent, and leaves out those it may not change', async () => {
    const viewing = await aliceShares('viewer');
    const editing = await aliceShares('editor');
    await alice.sb.from('notes').update({ title: 'Renamed by Alice' }).eq('id', editing.noteId);
    const cloud = new SupabaseCloud(bob.sb);
    try {
      const answer = await cloud.updateNotes([
        { id: editing.noteId, content_text: 'typed by Bob', updated_by: bob.id },
        { id: viewing.noteId, content_text: 'Nope', updated_by: bob.id },
      ]);
      expect(answer).toEqual({ outcome: 'ok', changed: [editing.noteId] });
      const rows = await alice.sb
        .from('notes')
        .select('id, title, content_text, updated_by')
        .in('id', [editing.noteId, viewing.noteId]);
      expect(new Map(rows.data!.map(({ id, ...row }) => [id, row]))).toEqual(
        new Map([
          [editing.noteId, { title: 'Renamed by Alice', content_text: 'typed by Bob', updated_by: bob.id }],
          [viewing.noteId, { title: 'Build', content_text: 'first', updated_by: alice.id }],
        ]),
      );
    } finally {
      cloud.close();
    }
  });
});

describe('the sharing calls under row-level security', () => {
  it('report a role change or a revoke the service refused as a failure, and go through for an admin', async () => {
    const { folderId } = await aliceShares('editor');
    const [invite] = await readInvites(alice.sb, folderId);
    // An editor may neither change roles nor revoke links: the service changes no row.
    await expect(setMemberRole(bob.sb, folderId, alice.id, 'viewer')).rejects.toThrow(
      'The folder did not let you change this role.',
    );
    await expect(revokeInvite(bob.sb, invite.id, Date.now())).rejects.toThrow(
      'The folder did not let you revoke this link.',
    );
    expect((await readInvites(alice.sb, folderId)).map((entry) => entry.id)).toEqual([invite.id]);

    await setMemberRole(alice.sb, folderId, bob.id, 'viewer');
    await revokeInvite(alice.sb, invite.id, Date.now());
    expect((await readMembers(alice.sb, folderId)).find((member) => member.userId === bob.id)?.role).toBe('viewer');
    expect(await readInvites(alice.sb, folderId)).toEqual([]);
  });
});

describe('a signed-in device', () => {
  it('uploads what it made offline and another device of the account gets all of it', async () => {
    setCurrentUser(alice.id);
    const first = device(alice);
    const game = await addGame(first.cache, { slug: 'hades-ii', name: 'Hades II' });
    const custom = await addGame(first.cache, { name: 'Homebrew Quest' });
    const folder = await createFolder(first.cache, game.id, 'Weapons');
    const notes = [
      await createNote(first.cache, folder.id, 'Staff'),
      await createNote(first.cache, folder.id, 'Blades'),
    ];
    const lore = await createFolder(first.cache, custom.id, 'Lore');
    await synced(first.engine);
    expect(first.engine.getSnapshot().pending).toBe(0);
    expect((await first.cache.games.get(await catalogGameId('hades-ii')))?.synced).toBe(1);

    const second = device(alice);
    await synced(second.engine);
    expect((await second.cache.notes.bulkGet(notes.map((note) => note.id))).map((note) => note?.title)).toEqual([
      'Staff',
      'Blades',
    ]);
    expect((await second.cache.games.get(custom.id))?.name).toBe('Homebrew Quest');
    expect((await second.cache.folders.bulkGet([folder.id, lore.id])).map((row) => row?.name)).toEqual([
      'Weapons',
      'Lore',
    ]);
  });

  it('drops changes a demotion forbids, still pulls, and purges a folder it lost', async () => {
    const { folderId, noteId } = await aliceShares('editor');
    setCurrentUser(bob.id);
    const { cache, engine } = device(bob);
    await synced(engine);
    await setNoteBody(cache, noteId, 'from bob');
    await cache.pendingY.add({ noteId, update: Y.encodeStateAsUpdate(new Y.Doc({ gc: false })) });
    expect((await setRole(folderId, bob.id, 'viewer')).data).toEqual([{ role: 'viewer' }]);
    await alice.sb.from('notes').update({ title: 'Renamed by Alice' }).eq('id', noteId);
    await synced(engine);
    expect(await cache.notes.get(noteId)).toMatchObject({ title: 'Renamed by Alice', body: 'first', dirty: 0 });
    expect(await cache.folders.get(folderId)).toMatchObject({ role: 'viewer' });
    expect(await cache.pendingY.count()).toBe(0);

    await alice.sb.from('folder_members').delete().eq('folder_id', folderId).eq('user_id', bob.id);
    await synced(engine);
    expect(await cache.folders.get(folderId)).toBeUndefined();
    expect(await cache.notes.get(noteId)).toBeUndefined();
  });

  it('brings every note of a folder joined after its rows were written', async () => {
    setCurrentUser(bob.id);
    const { cache, engine } = device(bob);
    const folderId = crypto.randomUUID();
    await alice.sb
      .from('folders')
      .insert({ id: folderId, game_id: await catalogGameId('hades-ii'), owner_id: alice.id, name: 'Old' });
    const titles = ['one', 'two', 'three'];
    for (const title of titles)
      await alice.sb.from('notes').insert({ folder_id: folderId, title, created_by: alice.id });
    await aliceShares('viewer', 'Newer'); // its rows move Bob's cursors past the old folder's
    await synced(engine);
    const token = await alice.sb.rpc('create_invite', {
      fid: folderId,
      invite_role: 'editor',
      expires: null,
      uses: null,
    });
    await bob.sb.rpc('accept_invite', { token: token.data });
    await synced(engine);
    const notes = await cache.notes.where('folderId').equals(folderId).toArray();
    expect(notes.map((note) => note.title).sort()).toEqual([...titles].sort());
  });

  it("keeps a teammate's rename when its own upload only carries typing", async () => {
    const { noteId } = await aliceShares('editor');
    setCurrentUser(bob.id);
    const { cache, engine } = device(bob);
    await synced(engine);
    await alice.sb.from('notes').update({ title: 'Renamed by Alice' }).eq('id', noteId);
    await setNoteBody(cache, noteId, 'typed by bob');
    await synced(engine);
    const row = (await alice.sb.from('notes').select('title, content_text').eq('id', noteId).single()).data;
    expect(row).toEqual({ title: 'Renamed by Alice', content_text: 'typed by bob' });
  });

  it("runs when the realtime channel announces another device's write", async () => {
    const { noteId } = await aliceShares('editor');
    setCurrentUser(bob.id);
    const { cache, engine } = device(bob);
    engine.start();
    await cacheEventually(async () => expect(await cache.notes.get(noteId)).toBeDefined(), 20_000);
    await alice.sb.from('notes').update({ title: 'Live from Alice' }).eq('id', noteId);
    await cacheEventually(async () => expect((await cache.notes.get(noteId))?.title).toBe('Live from Alice'), 20_000);
  });

  it('moves guest data into the account and uploads it after sign-in', async () => {
    const guest = freshCache();
    const game = await addGame(guest, { name: 'Guest Game' });
    const folder = await createFolder(guest, game.id, 'Guest folder');
    const note = await createNote(guest, folder.id, 'Guest note');
    await updateNote(guest, note.id, { body: 'hello' });
    const doc = new Y.Doc();
    const store = new IndexeddbPersistence(noteDocName(guest, note.id), doc);
    await store.whenSynced;
    writeParagraph(doc, 'hello');
    await store.destroy();

    setCurrentUser(alice.id);
    const { cache, engine } = device(alice);
    await moveGuestNotes(guest, cache);
    await synced(engine);
    expect(await guest.notes.count()).toBe(0);
    const names = (await indexedDB.databases()).map((db) => db.name);
    expect(names).not.toContain(noteDocName(guest, note.id));
    expect((await alice.sb.from('notes').select('title, content_text').eq('id', note.id).single()).data).toEqual({
      title: 'Guest note',
      content_text: 'hello',
    });
    expect((await alice.sb.from('note_updates').select('id').eq('note_id', note.id)).data).toHaveLength(1);
    expect((await alice.sb.from('folders').select('owner_id').eq('id', folder.id).single()).data?.owner_id).toBe(
      alice.id,
    );
  });
});
