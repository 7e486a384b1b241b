import {
  closeSync,
  existsSync,
  mkdirSync,
  openSync,
  readdirSync,
  readFileSync,
  writeFileSync,
  writeSync,
} from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appEnv, makeUserDirs, tavrelBinary, type UserDirs } from './harness/app';
import { startDesktop, type Desktop } from './harness/display';
import { run, startProcess, waitFor, type Started } from './harness/processes';
import { windowsTitled } from './harness/x11';

// What the player sees when the host store cannot be opened: one window per
// problem, saying what to do; a damaged file is set aside only on consent.
const APP_ID = process.env.TAVREL_APP_ID ?? 'app.tavrel.desktop';

describe('a store that cannot be opened', () => {
  let desktop: Desktop;
  const users: UserDirs[] = [];
  const started: Started[] = [];

  beforeAll(async () => {
    desktop = await startDesktop();
  });
  afterAll(async () => {
    for (const process of started) await process.stop();
    await desktop?.stop();
    for (const user of users) user.remove();
  });

  function freshUser(): { user: UserDirs; dataDir: string } {
    const user = makeUserDirs();
    users.push(user);
    const dataDir = join(user.env.XDG_DATA_HOME!, APP_ID);
    mkdirSync(dataDir, { recursive: true });
    return { user, dataDir };
  }

  function startTavrel(user: UserDirs): Started {
    const app = startProcess(tavrelBinary(), [], { env: appEnv(desktop, user) });
    started.push(app);
    return app;
  }

  async function dialog(title: string): Promise<string> {
    return waitFor(`the window "${title}"`, async () => (await windowsTitled(desktop.env, title))[0], 60_000);
  }

  async function answer(id: string, keys: string): Promise<void> {
    await run('xdotool', ['windowactivate', '--sync', id], desktop.env);
    await run('xdotool', ['key', keys], desktop.env);
  }

  async function endsWithError(app: Started): Promise<void> {
    expect(await app.exited).toBe(1);
    expect(app.output()).toMatch(/error while running Tavrel: .+/);
  }

  it('asks before setting a damaged file aside, keeps it when the player quits and under a dated name when not', async () => {
    const { user, dataDir } = freshUser();
    const damaged = 'these bytes are no database '.repeat(200);
    writeFileSync(join(dataDir, 'tavrel.db'), damaged);

    const declined = startTavrel(user);
    await answer(await dialog('Tavrel: damaged data'), 'alt+q');
    await endsWithError(declined);
    expect(readFileSync(join(dataDir, 'tavrel.db'), 'utf8')).toBe(damaged);

    const agreed = startTavrel(user);
    await answer(await dialog('Tavrel: damaged data'), 'alt+k');
    await dialogGone('Tavrel: damaged data');
    await waitFor('the main window', async () =>
      (await windowsTitled(desktop.env, 'Tavrel')).length ? true : undefined,
    );
    const aside = readdirSync(dataDir).filter((name) => /^tavrel\.db\.damaged-\d{4}-\d\d-\d\d-\d{6}$/.test(name));
    expect(aside).toHaveLength(1);
    expect(readFileSync(join(dataDir, aside[0]!), 'utf8')).toBe(damaged);
    expect(existsSync(join(dataDir, 'tavrel.db'))).toBe(true);
    await agreed.stop();
  });

  async function dialogGone(title: string): Promise<void> {
    await waitFor(`the window "${title}" closed`, async () =>
      (await windowsTitled(desktop.env, title)).length === 0 ? true : undefined,
    );
  }

  it('says another program holds the file', async () => {
    const { user, dataDir } = freshUser();
    const holder = startProcess('sqlite3', [join(dataDir, 'tavrel.db')], { stdio: ['pipe', 'pipe', 'pipe'] });
    started.push(holder);
    holder.child.stdin!.write(
      "pragma journal_mode = wal; pragma locking_mode = exclusive; begin exclusive; create table t (x); select 'held';\n",
    );
    await waitFor('the lock held', async () => (holder.output().includes('held') ? true : undefined));
    const app = startTavrel(user);
    await answer(await dialog('Tavrel: data in use'), 'Return');
    await endsWithError(app);
    await holder.stop();
  });

  // These cases mount disks and set file attributes, which only root may do
  // (CI runs as root); like the installed-package suite, they wait for it.
  describe.skipIf(process.getuid?.() !== 0)('a store the app cannot write', () => {
    // A player's store as the app leaves it: its own schema, the journal
    // folded in, so opening it writes nothing.
    let playerStore: Buffer;

    beforeAll(async () => {
      const { user, dataDir } = freshUser();
      const app = startTavrel(user);
      await waitFor('the main window', async () =>
        (await windowsTitled(desktop.env, 'Tavrel')).length ? true : undefined,
      );
      await app.stop();
      await run('sqlite3', [join(dataDir, 'tavrel.db'), 'pragma wal_checkpoint(truncate)'], process.env);
      playerStore = readFileSync(join(dataDir, 'tavrel.db'));
    });

    // Each puts the store in place, adding to `undo` what restores the system.
    type Undo = (() => Promise<unknown>)[];
    const cases: { when: string; title: string; prepare: (dataDir: string, undo: Undo) => Promise<void> }[] = [
      {
        when: 'the file may not be changed',
        title: 'Tavrel: cannot save',
        prepare: async (dataDir, undo) => {
          const file = join(dataDir, 'tavrel.db');
          writeFileSync(file, playerStore);
          await run('chattr', ['+i', file], process.env);
          undo.push(() => run('chattr', ['-i', file], process.env));
        },
      },
      {
        when: 'the disk is read-only',
        title: 'Tavrel: cannot save',
        prepare: async (dataDir, undo) => {
          await mountSmallDisk(dataDir, undo);
          writeFileSync(join(dataDir, 'tavrel.db'), playerStore);
          await run('mount', ['-o', 'remount,ro', dataDir], process.env);
        },
      },
      {
        when: 'the disk is full',
        title: 'Tavrel: disk full',
        prepare: async (dataDir, undo) => {
          await mountSmallDisk(dataDir, undo);
          writeFileSync(join(dataDir, 'tavrel.db'), playerStore);
          fillUp(join(dataDir, 'filler'));
        },
      },
    ];

    it.each(cases)(
      'says what to do and leaves the store as it was when $when',
      async ({ title, prepare }) => {
        const { user, dataDir } = freshUser();
        const undo: Undo = [];
        try {
          await prepare(dataDir, undo);
          const app = startTavrel(user);
          undo.push(() => app.stop());
          await answer(await dialog(title), 'Return');
          await endsWithError(app);
          expect(readFileSync(join(dataDir, 'tavrel.db')).equals(playerStore)).toBe(true);
        } finally {
          for (const step of undo.reverse()) await step();
        }
      },
      120_000,
    ); // beyond the wait for the window, so a failure still undoes its steps
  });
});

/** A 1 MiB disk of its own at `dir`, unmounted by `undo`. */
async function mountSmallDisk(dir: string, undo: (() => Promise<unknown>)[]): Promise<void> {
  await run('mount', ['-t', 'tmpfs', '-o', 'size=1m', 'tmpfs', dir], process.env);
  undo.push(() => run('umount', [dir], process.env));
}

/** Writes `file` until its disk has no byte left. */
function fillUp(file: string): void {
  const fd = openSync(file, 'w');
  try {
    for (const size of [64 * 1024, 4096, 1]) {
      const chunk = Buffer.alloc(size);
      try {
        for (;;) writeSync(fd, chunk);
      } catch (error) {
        if ((error as NodeJS.ErrnoException).code !== 'ENOSPC') throw error;
      }
    }
  } finally {
    closeSync(fd);
  }
}
