import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appEnv, makeUserDirs, startApp, tavrelBinary, type UserDirs } from './harness/app';
import { startDesktop, type Desktop } from './harness/display';
import { run, startProcess, waitFor } from './harness/processes';
import { netWmState, windowTitled } from './harness/x11';

const APP_ID = process.env.TAVREL_APP_ID ?? 'app.tavrel.desktop';

describe('starting the desktop app again', () => {
  let desktop: Desktop;
  let user: UserDirs;

  beforeAll(async () => {
    desktop = await startDesktop();
    user = makeUserDirs();
  });
  afterAll(async () => {
    await desktop?.stop();
    user?.remove();
  });

  it('creates its data directory and store, and restores the main window place and state but never the overlay', async () => {
    const dataDir = join(user.env.XDG_DATA_HOME!, APP_ID);
    const first = await startApp({ desktop, user });
    try {
      expect(existsSync(join(dataDir, 'tavrel.db'))).toBe(true);
      const main = await windowTitled(first.env, 'Tavrel');
      await run('xdotool', ['windowmove', main.id, '100', '60'], first.env);
      await run('xdotool', ['windowsize', main.id, '1000', '700'], first.env);
      await waitFor('the remembered place', async () => {
        const text = existsSync(join(dataDir, 'window-state.json'))
          ? readFileSync(join(dataDir, 'window-state.json'), 'utf8')
          : '';
        return text.includes('"width":1000') && text.includes('"x":100') ? true : undefined;
      });
    } finally {
      await first.stop();
    }
    const second = await startApp({ desktop, user });
    try {
      const main = await waitFor('the main window', async () => {
        const window = await windowTitled(second.env, 'Tavrel');
        return window.viewable ? window : undefined;
      });
      expect([main.x, main.y, main.width, main.height]).toEqual([100, 60, 1000, 700]);
      const overlay = await waitFor('the overlay window', () => windowTitled(second.env, 'Tavrel Overlay'));
      expect(overlay).toMatchObject({ viewable: false, width: 400, height: 560 });
      const page = await second.mainPage();
      await page.getByRole('button', { name: 'Maximize' }).click();
      await waitFor('the remembered maximised state', async () =>
        readFileSync(join(dataDir, 'window-state.json'), 'utf8').includes('"maximized":true') ? true : undefined,
      );
    } finally {
      await second.stop();
    }
    // A maximised window comes back maximised, and restores to its remembered place.
    const third = await startApp({ desktop, user });
    try {
      const main = await windowTitled(third.env, 'Tavrel');
      await waitFor('the main window maximised', async () => {
        const states = await netWmState(third.env, main.id);
        return states.includes('_NET_WM_STATE_MAXIMIZED_VERT') && states.includes('_NET_WM_STATE_MAXIMIZED_HORZ')
          ? true
          : undefined;
      });
      await (await third.mainPage()).getByRole('button', { name: 'Restore' }).click();
      const restored = await waitFor('the main window restored', async () => {
        const window = await windowTitled(third.env, 'Tavrel');
        return window.width === 1000 ? window : undefined;
      });
      expect([restored.x, restored.y, restored.width, restored.height]).toEqual([100, 60, 1000, 700]);
    } finally {
      await third.stop();
    }
  });

  it('ends with exit code 1, the error and no window shown at any time when the data directory cannot be created', async () => {
    const blocked = makeUserDirs();
    const maps = await watchWindowMaps(desktop.env);
    try {
      mkdirSync(blocked.env.XDG_DATA_HOME!, { recursive: true });
      writeFileSync(join(blocked.env.XDG_DATA_HOME!, APP_ID), 'a file where the directory belongs');
      const app = startProcess(tavrelBinary(), [], { env: appEnv(desktop, blocked) });
      try {
        expect(await app.exited).toBe(1);
        expect(app.output()).toMatch(/error while running Tavrel: .+/);
      } finally {
        await app.stop();
      }
      expect(await maps.seenSinceStart()).toEqual([]);
    } finally {
      await maps.stop();
      blocked.remove();
    }
  });
});

/**
 * Records every window mapped on the display from now on. Two marks on the
 * root window bracket the record, so it is complete up to the moment asked.
 */
async function watchWindowMaps(env: NodeJS.ProcessEnv) {
  const watcher = startProcess('stdbuf', ['-oL', 'xev', '-root', '-event', 'substructure', '-event', 'property'], {
    env,
  });
  let marks = 0;
  const mark = async () => {
    const name = `_TAVREL_MARK_${++marks}`;
    // Set again until seen: the watcher may not be listening yet when it starts.
    await waitFor(`the watcher to see ${name}`, async () => {
      if (watcher.output().includes(name)) return true;
      await run('xprop', ['-root', '-f', name, '8s', '-set', name, 'x'], env);
      return undefined;
    });
    return name;
  };
  const first = await mark();
  return {
    async seenSinceStart(): Promise<string[]> {
      const last = await mark();
      const text = watcher.output();
      const between = text.slice(text.indexOf(first), text.indexOf(last));
      return between.split('\n').filter((line) => line.startsWith('MapNotify'));
    },
    stop: () => watcher.stop(),
  };
}
