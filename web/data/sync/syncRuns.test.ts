import { eventually } from '../testCache';
import { describe, expect, it } from 'vitest';
import { createFolder } from '../folderOps';
import { addGame, removeGame } from '../gameOps';
import { addNotes, createNote, deleteNote, setNoteBody, updateNote } from '../noteOps';
import { newId } from '../ids';
import type { FolderRole } from '../records';
import { engineRig, MATE, typedUpdate, USER, type EngineRig } from './engineRig';
import { PULL_PAGE } from './pull';
import { NOTES_PER_REQUEST } from './push';

/** A folder of a teammate's in a catalogue game, shared with the user, with one note; pulled into the cache. */
async function sharedFolder(rig: EngineRig, role: FolderRole) {
  const gameId = rig.cloud.addCatalogGame('hades', 'Hades');
  const folder = rig.cloud.putFolder({ id: crypto.randomUUID(), game_id: gameId, owner_id: MATE, name: 'Builds' });
  rig.cloud.setMember(folder.id, USER, role);
  const note = rig.cloud.putNote({
    id: crypto.randomUUID(),
    folder_id: folder.id,
    title: 'Boss order',
    content_text: 'first',
  });
  await rig.engine.syncNow();
  expect(await rig.cache.notes.get(note.id)).toMatchObject({ synced: 1, dirty: 0 });
  return { gameId, folderId: folder.id, noteId: note.id };
}

/** One run during which the user is demoted to viewer in the folder, while the run's first `method` call is on its way. */
async function runDemotedDuring(rig: EngineRig, method: string, folderId: string): Promise<void> {
  const callsBefore = rig.cloud.callsOf(method).length;
  const release = rig.cloud.hold(method);
  const run = rig.engine.syncNow();
  await eventually(() => expect(rig.cloud.callsOf(method).length).toBeGreaterThan(callsBefore));
  rig.cloud.setMember(folderId, USER, 'viewer');
  release();
  await run;
}

describe('a sync run', () => {
  it('inserts a folder made offline with the user as owner, and its notes in the same run', async () => {
    const rig = engineRig();
    const game = await addGame(rig.cache, { name: 'Outer Wilds' });
    const folder = await createFolder(rig.cache, game.id, 'Route');
    const note = await createNote(rig.cache, folder.id, 'Quantum moon');
    await rig.engine.syncNow();
    expect(rig.runs()).toBe(1);
    expect(rig.cloud.folders.get(folder.id)).toMatchObject({ owner_id: USER, name: 'Route' });
    expect(rig.cloud.notes.get(note.id)).toMatchObject({ folder_id: folder.id, title: 'Quantum moon' });
    expect(await rig.cache.folders.get(folder.id)).toMatchObject({ ownerId: USER, dirty: 0, synced: 1 });
    expect(await rig.cache.notes.get(note.id)).toMatchObject({ dirty: 0, synced: 1 });
    expect(rig.engine.getSnapshot()).toMatchObject({ status: 'idle', pending: 0 });
  });

  it('inserts new notes in batches, and settles each note of a refused batch on its own', async () => {
    const rig = engineRig();
    const { folderId: shared } = await sharedFolder(rig, 'editor');
    const own = await createFolder(rig.cache, (await addGame(rig.cache, { name: 'Custom' })).id, 'Mine');
    await rig.engine.syncNow();
    const drafts = (count: number) =>
      Array.from({ length: count }, (_, i) => ({ id: newId(), title: `n${i}`, body: '', upload: null }));
    const many = await addNotes(rig.cache, own.id, drafts(NOTES_PER_REQUEST + 50));
    await rig.engine.syncNow();
    expect(rig.cloud.insertedNoteIds().map((ids) => ids.length)).toEqual([NOTES_PER_REQUEST, 50]);
    expect(many.every((note) => rig.cloud.notes.has(note.id))).toBe(true);

    const [mine] = await addNotes(rig.cache, own.id, drafts(1));
    const [theirs] = await addNotes(rig.cache, shared, drafts(1));
    await runDemotedDuring(rig, 'insertNotes', shared);
    expect(rig.cloud.notes.has(mine.id)).toBe(true);
    expect(rig.cloud.notes.has(theirs.id)).toBe(false);
    expect(await rig.cache.notes.get(mine.id)).toMatchObject({ synced: 1, dirty: 0 });
    expect(await rig.cache.notes.get(theirs.id)).toMatchObject({ synced: 0, dirty: 0 });
    expect(rig.engine.getSnapshot()).toMatchObject({ status: 'idle', pending: 0 });
  });

  it('pulls page after page past the cursor until a short page', async () => {
    const rig = engineRig();
    const { folderId } = await sharedFolder(rig, 'viewer');
    const total = PULL_PAGE * 2 + 1;
    for (let i = 0; i < total; i++) rig.cloud.putNote({ id: newId(), folder_id: folderId, title: `n${i}` });
    const readsBefore = rig.cloud.callsOf('readNotes').length;
    const membershipReadsBefore = rig.cloud.callsOf('readMemberships').length;
    await rig.engine.syncNow();
    expect(await rig.cache.notes.count()).toBe(total + 1);
    // Nothing was sent, so the memberships read before the uploads still hold for the pull.
    expect(rig.cloud.callsOf('readMemberships')).toHaveLength(membershipReadsBefore + 1);
    const cursors = rig.cloud
      .callsOf('readNotes')
      .slice(readsBefore)
      .map(([after]) => after as string);
    expect(cursors).toHaveLength(3);
    expect([...cursors].sort()).toEqual(cursors);
    expect(new Set(cursors).size).toBe(3);
  });

  it('reads pages ahead of the stored ones, but moves the cursor only past pages stored', async () => {
    const rig = engineRig();
    const { folderId } = await sharedFolder(rig, 'viewer');
    const total = PULL_PAGE * 3 + 1;
    for (let i = 0; i < total; i++) rig.cloud.putNote({ id: newId(), folder_id: folderId, title: `n${i}` });
    // The second page's write fails, with later pages read or on their way.
    const bulkPut = rig.cache.notes.bulkPut.bind(rig.cache.notes);
    let pages = 0;
    rig.cache.notes.bulkPut = ((...args: Parameters<typeof bulkPut>) =>
      ++pages === 2 ? Promise.reject(new Error('The disk is full')) : bulkPut(...args)) as typeof bulkPut;
    await rig.engine.syncNow();
    expect(rig.engine.getSnapshot()).toMatchObject({ status: 'error', error: 'The disk is full' });
    const stored = await rig.cache.notes.toArray();
    expect(stored).toHaveLength(PULL_PAGE + 1);
    const cursor = (await rig.cache.meta.get('cursor:notes'))?.value;
    expect(cursor).toBe(new Date(Math.max(...stored.map((note) => note.updatedAt))).toISOString());

    rig.cache.notes.bulkPut = bulkPut;
    const readsBefore = rig.cloud.callsOf('readNotes').length;
    await rig.engine.syncNow();
    expect(rig.cloud.callsOf('readNotes')[readsBefore][0]).toBe(cursor);
    expect(await rig.cache.notes.count()).toBe(total + 1);
  });

  it('keeps a note edited while the pull is on its way, and sends the edit with the next run', async () => {
    const rig = engineRig();
    const { folderId, noteId } = await sharedFolder(rig, 'editor');
    rig.cloud.putNote({ id: noteId, folder_id: folderId, title: 'Renamed by mate' });
    const reads = rig.cloud.callsOf('readNotes').length;
    const release = rig.cloud.hold('readNotes');
    const run = rig.engine.syncNow();
    await eventually(() => expect(rig.cloud.callsOf('readNotes').length).toBeGreaterThan(reads));
    await setNoteBody(rig.cache, noteId, 'typed during the pull');
    release();
    await run;
    expect(await rig.cache.notes.get(noteId)).toMatchObject({
      title: 'Boss order',
      body: 'typed during the pull',
      dirty: 1,
    });
    await rig.engine.syncNow();
    expect(rig.cloud.notes.get(noteId)).toMatchObject({
      title: 'Renamed by mate',
      content_text: 'typed during the pull',
    });
    expect(await rig.cache.notes.get(noteId)).toMatchObject({ title: 'Renamed by mate', dirty: 0 });
  });

  it('never sends a note deleted before its first upload', async () => {
    const rig = engineRig();
    const folder = await createFolder(rig.cache, (await addGame(rig.cache, { name: 'Celeste' })).id, 'Tech');
    const note = await createNote(rig.cache, folder.id);
    await deleteNote(rig.cache, note.id);
    await rig.engine.syncNow();
    expect(rig.cloud.callsOf('insertNotes')).toEqual([]);
    expect(await rig.cache.notes.get(note.id)).toBeUndefined();
  });

  it("uploads only the fields changed here: a teammate's rename survives typing, an admin's deletion an edit", async () => {
    const rig = engineRig();
    const { noteId } = await sharedFolder(rig, 'editor');
    rig.cloud.putNote({ id: noteId, folder_id: [...rig.cloud.folders.keys()][0], title: 'Renamed by mate' });
    await setNoteBody(rig.cache, noteId, 'typed offline');
    await rig.engine.syncNow();
    expect(rig.cloud.notes.get(noteId)).toMatchObject({ title: 'Renamed by mate', content_text: 'typed offline' });
    expect(await rig.cache.notes.get(noteId)).toMatchObject({ title: 'Renamed by mate', dirty: 0 });

    rig.cloud.putNote({ id: noteId, folder_id: [...rig.cloud.folders.keys()][0], deleted_at: rig.cloud.stamp() });
    await updateNote(rig.cache, noteId, { title: 'Edited offline' });
    await rig.engine.syncNow();
    expect(rig.cloud.notes.get(noteId)).toMatchObject({ title: 'Edited offline' });
    expect(rig.cloud.notes.get(noteId)?.deleted_at).not.toBeNull();
    expect((await rig.cache.notes.get(noteId))?.deletedAt).not.toBeNull();
  });

  it('after a demotion to viewer drops the queued changes and still pulls', async () => {
    const rig = engineRig();
    const { folderId, noteId } = await sharedFolder(rig, 'editor');
    await setNoteBody(rig.cache, noteId, 'mine');
    await rig.cache.pendingY.add({ noteId, update: typedUpdate('mine') });
    rig.cloud.setMember(folderId, USER, 'viewer');
    const arrived = rig.cloud.putNote({ id: crypto.randomUUID(), folder_id: folderId, title: 'New from mate' });
    await rig.engine.syncNow();
    expect(rig.engine.getSnapshot()).toMatchObject({ status: 'idle', pending: 0 });
    expect(rig.cloud.callsOf('updateNotes')).toEqual([]);
    expect(rig.cloud.noteUpdates).toEqual([]);
    expect(await rig.cache.folders.get(folderId)).toMatchObject({ role: 'viewer' });
    expect(await rig.cache.notes.get(arrived.id)).toMatchObject({ title: 'New from mate' });
  });

  it('settles a row refused mid-run by the rights it finds, and goes on with the others', async () => {
    const rig = engineRig();
    const { folderId, noteId } = await sharedFolder(rig, 'editor');
    const own = await createFolder(rig.cache, (await addGame(rig.cache, { name: 'Custom' })).id, 'Mine');
    const ownNote = await createNote(rig.cache, own.id, 'Route');
    await rig.engine.syncNow();
    await setNoteBody(rig.cache, noteId, 'mine');
    await setNoteBody(rig.cache, ownNote.id, 'kept');
    await runDemotedDuring(rig, 'updateNotes', folderId);
    expect(rig.cloud.callsOf('updateNotes').at(-1)?.[0]).toHaveLength(2);
    expect(rig.engine.getSnapshot()).toMatchObject({ status: 'idle', pending: 0 });
    // The pull of the same run keeps the role the refusal found.
    expect(await rig.cache.folders.get(folderId)).toMatchObject({ role: 'viewer' });
    expect(await rig.cache.notes.get(noteId)).toMatchObject({ body: 'first', dirty: 0 });
    expect(rig.cloud.notes.get(ownNote.id)).toMatchObject({ title: 'Route', content_text: 'kept' });
    expect(await rig.cache.notes.get(ownNote.id)).toMatchObject({ body: 'kept', dirty: 0 });
  });

  it('purges a folder the user lost, with its notes and their queued updates', async () => {
    const rig = engineRig();
    const { folderId, noteId } = await sharedFolder(rig, 'editor');
    await rig.cache.pendingY.add({ noteId, update: typedUpdate('late') });
    rig.cloud.setMember(folderId, USER, null);
    await rig.engine.syncNow();
    expect(await rig.cache.folders.get(folderId)).toBeUndefined();
    expect(await rig.cache.notes.count()).toBe(0);
    expect(await rig.cache.pendingY.count()).toBe(0);
  });

  it('brings every note of a folder joined later, though its rows are older than the cursors', async () => {
    const rig = engineRig();
    const gameId = rig.cloud.addCatalogGame('hades', 'Hades');
    const old = rig.cloud.stamp();
    const folder = rig.cloud.putFolder({ id: crypto.randomUUID(), game_id: gameId, owner_id: MATE }, old);
    const notes = [1, 2, 3].map((n) =>
      rig.cloud.putNote({ id: crypto.randomUUID(), folder_id: folder.id, title: `n${n}` }, old),
    );
    await sharedFolder(rig, 'admin'); // moves every cursor past `old`
    rig.cloud.setMember(folder.id, USER, 'viewer');
    await rig.engine.syncNow();
    expect(await rig.cache.folders.get(folder.id)).toMatchObject({ role: 'viewer', ownerId: MATE });
    expect((await rig.cache.notes.bulkGet(notes.map((note) => note.id))).map((note) => note?.title)).toEqual([
      'n1',
      'n2',
      'n3',
    ]);
  });

  it("re-keys a catalogue game added offline to its cloud id, with its folders and the device's data", async () => {
    const rig = engineRig();
    const cloudId = rig.cloud.addCatalogGame('hades', 'Hades');
    const local = await addGame(rig.cache, { slug: 'hades', name: 'Hades' });
    const folder = await createFolder(rig.cache, local.id, 'Builds');
    await rig.engine.syncNow();
    expect(await rig.cache.games.get(local.id)).toBeUndefined();
    expect(await rig.cache.games.get(cloudId)).toMatchObject({ synced: 1, dirty: 0 });
    expect(await rig.cache.folders.get(folder.id)).toMatchObject({ gameId: cloudId, synced: 1 });
    expect(rig.cloud.folders.get(folder.id)?.game_id).toBe(cloudId);
    expect(rig.moves).toEqual([[{ from: local.id, to: cloudId, carried: false }]]);
    await rig.engine.syncNow();
    expect(rig.moves).toHaveLength(1);
  });

  it("keeps a game the service's catalogue does not know yet waiting, and uploads the rest", async () => {
    const rig = engineRig();
    rig.cloud.addCatalogGame('hades', 'Hades');
    const unknown = await addGame(rig.cache, { slug: 'brand-new', name: 'Brand New' });
    const custom = await createFolder(rig.cache, (await addGame(rig.cache, { name: 'Custom' })).id, 'Mine');
    await rig.engine.syncNow();
    expect(rig.engine.getSnapshot()).toMatchObject({ status: 'idle', pending: 1 });
    expect(await rig.cache.games.get(unknown.id)).toMatchObject({ dirty: 1, synced: 0 });
    expect(rig.cloud.folders.has(custom.id)).toBe(true);
  });

  it("keeps a removed game listed as shared while teammates' folders remain in it", async () => {
    const rig = engineRig();
    const { gameId, folderId } = await sharedFolder(rig, 'editor');
    await addGame(rig.cache, { slug: 'hades', name: 'Hades' });
    await createFolder(rig.cache, gameId, 'Own');
    await rig.engine.syncNow();
    await removeGame(rig.cache, gameId);
    await rig.engine.syncNow();
    await rig.engine.syncNow(); // the user's game row comes back with the pull
    expect(rig.cloud.userGames.get(`${USER}|${gameId}`)?.deleted_at).not.toBeNull();
    expect(await rig.cache.games.get(gameId)).toMatchObject({ deletedAt: null, viaShare: 1 });
    expect(await rig.cache.folders.get(folderId)).toMatchObject({ deletedAt: null });
  });
});
