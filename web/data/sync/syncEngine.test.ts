import { eventually } from '../testCache';
import { describe, expect, it } from 'vitest';
import { addGame } from '../gameOps';
import { createFolder } from '../folderOps';
import { createNote, setNoteBody } from '../noteOps';
import { engineRig, USER } from './engineRig';
import type { RunLock } from './enginePorts';
import { SyncEngine } from './syncEngine';
import { LOCAL_CHANGE_DELAY_MS, PERIOD_MS, retryDelay } from './syncEngine';

/** One lock for every engine given it, as the origin's Web Lock is for a user's tabs. */
function sharedLock(): RunLock {
  let tail: Promise<unknown> = Promise.resolve();
  return {
    hold(work) {
      const turn = tail.then(work);
      tail = turn.catch(() => undefined);
      return turn;
    },
  };
}

describe('when the sync engine runs', () => {
  it('waits for a pause in editing, but the minute timer forces a run', async () => {
    const rig = engineRig();
    const game = await addGame(rig.cache, { name: 'Custom' });
    const note = await createNote(rig.cache, (await createFolder(rig.cache, game.id, 'Tips')).id);
    await rig.start();
    expect(rig.runs()).toBe(1);

    // An edit every 500 ms: each one pushes the run 800 ms further away.
    for (let elapsed = 500; elapsed < PERIOD_MS; elapsed += 500) {
      await setNoteBody(rig.cache, note.id, `draft ${elapsed}`);
      rig.environment.raise('localChange');
      rig.clock.advance(500);
    }
    expect(rig.runs()).toBe(1);
    rig.clock.advance(500); // a minute after start
    await eventually(() => expect(rig.runs()).toBe(2));
    await rig.settle();
    rig.environment.raise('localChange');
    rig.clock.advance(LOCAL_CHANGE_DELAY_MS - 1);
    expect(rig.runs()).toBe(2);
    rig.clock.advance(1);
    await eventually(() => expect(rig.runs()).toBe(3));
    rig.engine.stop();
  });

  it('retries failed runs after 4, 8 and 16 s, and a good run resets the backoff', async () => {
    const rig = engineRig();
    rig.cloud.offline = true;
    await rig.start();
    for (const delay of [4_000, 8_000, 16_000]) {
      // The retry is scheduled before the failed run has finished counting what waits.
      await eventually(() => expect([rig.clock.pendingDelays(), rig.engine.running]).toEqual([[delay], false]));
      expect(rig.engine.getSnapshot()).toMatchObject({ status: 'offline', error: null });
      if (delay === 16_000) rig.cloud.offline = false;
      rig.clock.advance(delay);
    }
    await eventually(() => expect(rig.engine.getSnapshot().lastSyncedAt).toBe(rig.clock.now()));
    expect(rig.engine.getSnapshot().status).toBe('idle');
    rig.cloud.offline = true;
    await rig.engine.syncNow();
    expect(rig.clock.pendingDelays()).toEqual([4_000]);
    expect([1, 2, 3, 4, 5, 6].map(retryDelay)).toEqual([4_000, 8_000, 16_000, 32_000, 60_000, 60_000]);
    rig.engine.stop();
    // Five waits for runs over the cache: on a machine busy with other work they
    // take longer than one test's usual allowance.
  }, 60_000);

  it("shows a refusal it cannot place as an error with the service's words", async () => {
    const rig = engineRig();
    rig.cloud.readMemberships = async () => {
      throw new Error('permission denied for table folder_members');
    };
    await rig.engine.syncNow();
    expect(rig.engine.getSnapshot()).toMatchObject({
      status: 'error',
      error: 'permission denied for table folder_members',
    });
  });

  it("goes offline on the window's signal and counts what waits", async () => {
    const rig = engineRig();
    await rig.start();
    await createFolder(rig.cache, (await addGame(rig.cache, { name: 'Custom' })).id, 'Tips');
    rig.environment.online = false;
    rig.environment.raise('offline');
    await eventually(() => expect(rig.engine.getSnapshot()).toMatchObject({ status: 'offline', pending: 2 }));
    rig.engine.stop();
  });

  it('settles "Sync now" asked during a run only after a run that began after it', async () => {
    const rig = engineRig();
    const folder = await createFolder(rig.cache, (await addGame(rig.cache, { name: 'Custom' })).id, 'Tips');
    const release = rig.cloud.hold('readUserGames');
    const first = rig.engine.syncNow();
    await eventually(() => expect(rig.cloud.callsOf('readUserGames')).toHaveLength(1));
    const note = await createNote(rig.cache, folder.id);
    let settled = false;
    const second = rig.engine.syncNow().then(() => (settled = true));
    release();
    await first;
    expect(settled).toBe(false);
    expect(rig.clock.pendingDelays()).toEqual([200]);
    rig.clock.advance(200);
    await second;
    expect(rig.cloud.notes.has(note.id)).toBe(true);
  });

  it.each([
    ['stopped', (rig: ReturnType<typeof engineRig>) => rig.engine.stop()],
    ['signed in as someone else', (rig: ReturnType<typeof engineRig>) => (rig.cloud.session = 'another-user')],
  ])('writes nothing of a run whose engine was %s meanwhile, and schedules none', async (_case, end) => {
    const rig = engineRig();
    const gameId = rig.cloud.addCatalogGame('hades', 'Hades');
    rig.cloud.putFolder({ id: crypto.randomUUID(), game_id: gameId, owner_id: 'mate' });
    for (const folderId of rig.cloud.members.keys()) rig.cloud.setMember(folderId, USER, 'editor');
    const release = rig.cloud.hold('readFolders');
    const run = rig.engine.syncNow();
    await eventually(() => expect(rig.cloud.callsOf('readFolders')).toHaveLength(1));
    end(rig);
    release();
    await run;
    await rig.settle();
    expect(await rig.cache.folders.count()).toBe(0);
    expect(rig.clock.pendingDelays()).toEqual([]);
  });

  it("runs the engines of one user's tabs one after the other over their shared cache", async () => {
    const rig = engineRig();
    const lock = sharedLock();
    const options = {
      cache: rig.cache,
      cloud: rig.cloud,
      userId: USER,
      clock: rig.clock,
      environment: rig.environment,
      lock,
    };
    const [first, second] = [
      new SyncEngine({ ...options, clientId: 'tab-1' }),
      new SyncEngine({ ...options, clientId: 'tab-2' }),
    ];
    const release = rig.cloud.hold('readUserGames');
    const firstRun = first.syncNow();
    await eventually(() => expect(rig.cloud.callsOf('readUserGames')).toHaveLength(1));
    const callsBefore = rig.cloud.calls.length;
    const secondRun = second.syncNow();
    await eventually(() => expect(second.getSnapshot().status).toBe('syncing'));
    await rig.cache.notes.count(); // a turn of the cache: the waiting run would have reached the cloud by now
    expect(rig.cloud.calls.length).toBe(callsBefore);
    release();
    await Promise.all([firstRun, secondRun]);
    expect(rig.cloud.callsOf('readUserGames')).toHaveLength(2);
  });
});
