import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import { invokeValue, startApp, type RunningApp, type UserDirs } from './harness/app';
import { run, waitFor } from './harness/processes';
import { openFirstNoteAgain, writeFirstNote } from './harness/workspace';
import { describeWindow, netWmState, windowTitled, type X11Window } from './harness/x11';

// The main window's own title bar on the real app: its three buttons drive the
// frameless window through the window manager.
describe('the main window title bar', () => {
  let app: RunningApp;
  let main: Page;
  let window: X11Window;

  const maximized = async () => {
    const states = await netWmState(app.env, window.id);
    return states.includes('_NET_WM_STATE_MAXIMIZED_VERT') && states.includes('_NET_WM_STATE_MAXIMIZED_HORZ');
  };
  const shown = async () => {
    const now = await describeWindow(app.env, window.id);
    return now.viewable && !(await netWmState(app.env, window.id)).includes('_NET_WM_STATE_HIDDEN');
  };

  beforeAll(async () => {
    app = await startApp();
    main = await app.mainPage();
    window = await waitFor('a viewable main window', async () => {
      const found = await windowTitled(app.env, 'Tavrel');
      return found.viewable ? found : undefined;
    });
  });
  afterAll(async () => {
    await app?.stop();
  });

  it('sits 32 px high on top of the workspace with the page title', async () => {
    const bar = main.locator('.title-bar');
    await bar.waitFor();
    expect(await bar.locator('.title-bar-title').textContent()).toBe('Notes');
    expect((await bar.boundingBox())?.height).toBe(32);
    expect(await main.evaluate(() => document.documentElement.classList.contains('has-titlebar'))).toBe(true);
    const heading = await main.getByRole('heading', { name: 'Add your first game' }).boundingBox();
    expect(heading!.y).toBeGreaterThanOrEqual(32);
  });

  it('maximises and restores, and the button follows the window state', async () => {
    await main.getByRole('button', { name: 'Maximize' }).click();
    await waitFor('the window maximised', async () => ((await maximized()) ? true : undefined));
    await main.getByRole('button', { name: 'Restore' }).waitFor();

    await main.getByRole('button', { name: 'Restore' }).click();
    await waitFor('the window restored', async () => ((await maximized()) ? undefined : true));
    await main.getByRole('button', { name: 'Maximize' }).waitFor();
    const restored = await describeWindow(app.env, window.id);
    expect([restored.width, restored.height]).toEqual([window.width, window.height]);
  });

  // Presses the left button at (x, y), moves by each step in turn and
  // releases, once `holdUntil` (when given) has seen what it waits for.
  const drag = async (x: number, y: number, steps: Array<[number, number]>, holdUntil?: () => Promise<unknown>) => {
    await run('xdotool', ['mousemove', '--sync', String(x), String(y), 'mousedown', '1'], app.env);
    try {
      for (const [dx, dy] of steps) {
        await run('xdotool', ['mousemove', '--sync', String(x + dx), String(y + dy)], app.env);
      }
      await holdUntil?.();
    } finally {
      await run('xdotool', ['mouseup', '1'], app.env);
    }
  };
  const sameGeometry = (a: X11Window, b: X11Window) =>
    a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;

  it('moves the window when its title bar is dragged', async () => {
    const before = await describeWindow(app.env, window.id);
    // A press in the bar's empty part, away from the title text and the buttons.
    const [x, y] = [before.x + 200, before.y + 16];
    // The window manager takes over once the page has asked the host to
    // start the move, which can be after a quick drag has ended; a player's
    // pointer keeps going until the window follows, and so does this one.
    let dx = 20;
    let moved: X11Window | undefined;
    await drag(x, y, [[dx, dx / 2]], async () => {
      moved = await waitFor('the window moved', async () => {
        dx = dx >= 200 ? 190 : dx + 10;
        await run('xdotool', ['mousemove', '--sync', String(x + dx), String(y + dx / 2)], app.env);
        const now = await describeWindow(app.env, window.id);
        return sameGeometry(now, before) ? undefined : now;
      });
    });
    expect(moved!.x - before.x).toBeGreaterThan(0);
    expect([moved!.width, moved!.height]).toEqual([before.width, before.height]);
  });

  // Which way the window changed tells which border the window manager was
  // asked to move; how far it got depends on how busy it is.
  it.each([
    {
      border: 'bottom-right corner',
      at: (w: X11Window) => [w.x + w.width - 2, w.y + w.height - 2],
      by: [60, 40],
      resized: (from: X11Window, to: X11Window) =>
        to.x === from.x && to.y === from.y && to.width > from.width && to.height > from.height,
    },
    {
      border: 'left edge',
      at: (w: X11Window) => [w.x + 2, w.y + Math.round(w.height / 2)],
      by: [-50, 0],
      resized: (from: X11Window, to: X11Window) =>
        to.x < from.x && to.x + to.width === from.x + from.width && to.y === from.y && to.height === from.height,
    },
  ])('resizes the frameless window from its $border', async ({ at, by, resized }) => {
    const before = await describeWindow(app.env, window.id);
    let now = before;
    // Held until the window has followed, as a player holds the button.
    const followed = () =>
      waitFor(
        'the window resized',
        async () => {
          now = await describeWindow(app.env, window.id);
          return sameGeometry(now, before) ? undefined : true;
        },
        3000,
      ).catch(() => undefined);
    // The window manager may still hold the pointer while it finishes the
    // previous drag; a press it never saw leaves the window as it was.
    for (let attempt = 0; attempt < 3 && sameGeometry(now, before); attempt++) {
      const [x, y] = at(before);
      await drag(
        x,
        y,
        [
          [by[0] / 2, by[1] / 2],
          [by[0], by[1]],
        ],
        followed,
      );
    }
    now = await describeWindow(app.env, window.id);
    expect(resized(before, now), `from ${JSON.stringify(before)} to ${JSON.stringify(now)}`).toBe(true);
  });

  it('minimises, and the host brings the window back', async () => {
    await main.getByRole('button', { name: 'Minimize' }).click();
    await waitFor('the window minimised', async () => ((await shown()) ? undefined : true));
    await invokeValue(main, 'open_main');
    await waitFor('the window back', async () => ((await shown()) ? true : undefined));
  });

  it('hides the window on "Close" while the app keeps running', async () => {
    await main.getByRole('button', { name: 'Close' }).click();
    await waitFor('the window hidden', async () =>
      (await describeWindow(app.env, window.id)).viewable ? undefined : true,
    );
    expect(app.process.child.exitCode).toBeNull();
    await invokeValue(main, 'open_main');
    await waitFor('the window back', async () => ((await shown()) ? true : undefined));
  });
});

// A new user's first minutes in the desktop app, then a restart on the same data.
describe('the notes workspace in the desktop app', () => {
  let app: RunningApp | undefined;
  // Kept across the restart, so removed here.
  let user: UserDirs | undefined;

  afterAll(async () => {
    await app?.stop();
    user?.remove();
  });

  it('keeps a new game, folder and note with its text across a reload and a restart', async () => {
    app = await startApp();
    let main = await app.mainPage();
    const note = { game: 'Valorant', folder: 'Raid prep', text: 'Smoke CT, flash short' };
    await writeFirstNote(main, note);

    await main.reload();
    await main.locator('.tavrel-prose', { hasText: 'Smoke CT, flash short' }).waitFor();

    user = app.user;
    await app.stop({ keepUser: true });
    app = await startApp({ user });
    main = await app.mainPage();
    // A new start opens "/app/" and comes back to the last game.
    await openFirstNoteAgain(main, note);
  });
});
