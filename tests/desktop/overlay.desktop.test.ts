import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import {
  invoke,
  invokeValue,
  makeUserDirs,
  restoreWindowFocus,
  startApp,
  type RunningApp,
  type UserDirs,
} from './harness/app';
import { startDesktop, type Desktop } from './harness/display';
import { testGameBinary } from './harness/game';
import { run, startProcess, waitFor, type Started } from './harness/processes';
import { addCustomGame } from './harness/workspace';
import {
  activeWindow,
  activeWindowsUntil,
  describeWindow,
  inside,
  popupMenu,
  topLevelOf,
  topLevelUnderPointer,
  trayIcon,
  windowTitled,
  type X11Window,
} from './harness/x11';

// A tied pin over a real X11 "game" window: the overlay shows inside the
// game's client area without taking focus, follows the game when it moves,
// takes clicks while unlocked and lets them through to the game while locked.
const GAME_TITLE = 'Tavrel Test Game';
const isOverlayPage = (page: Page) => new URL(page.url()).pathname === '/overlay/';

interface OverlayStatus {
  visible: boolean;
  locked: boolean;
  detected: { gameId: string | null } | null;
}

describe('the overlay over a running game', () => {
  let desktop: Desktop;
  let user: UserDirs;
  let app: RunningApp;
  let main: Page;
  let game: Started | undefined;

  let gameId = '';
  // The player's game, added in the workspace and bound to the stand-in's process.
  let userGameId = '';
  const pin = () => ({ gameId: userGameId, folderId: 'f-test', noteId: 'n-test', tied: true });
  // The stand-in game prints its window id first ("window 1234").
  const gameWindow = () => describeWindow(app.env, gameId);
  const overlayWindow = () => windowTitled(app.env, 'Tavrel Overlay');
  const status = () => invokeValue<OverlayStatus>(main, 'overlay_status');

  const waitForDetection = () =>
    waitFor('the watcher to detect the game', async () =>
      (await status()).detected?.gameId === userGameId ? true : undefined,
    );

  beforeAll(async () => {
    desktop = await startDesktop();
    user = makeUserDirs();
    app = await startApp({ desktop, user });
    main = await app.mainPage();
    // Locked as soon as the main page can ask, which is before the overlay's
    // page loads: the lock must outlast that load and hold once it shows.
    const overlayPageThen = app.browser.contexts().some((context) => context.pages().some(isOverlayPage));
    expect(await invoke(main, 'overlay_set_locked', { locked: true })).toEqual({ ok: true, value: null });
    console.log(`tavrel: overlay locked ${overlayPageThen ? 'after' : 'before'} its page was there`);
    userGameId = await addCustomGame(main, 'Test Game');
    await waitFor('the game in the host', async () =>
      (await invokeValue<{ gameId: string }[]>(main, 'get_bindings')).some((binding) => binding.gameId === userGameId)
        ? true
        : undefined,
    );
    const bound = await invoke(main, 'set_binding', { gameId: userGameId, process: 'tavrel_test_game' });
    expect(bound).toEqual({ ok: true, value: null });
    game = startProcess(testGameBinary(), [GAME_TITLE, '800', '500'], { env: app.env });
    gameId = await waitFor('the game window', async () => /^window (\d+)$/m.exec(game?.output() ?? '')?.[1]);
    const shown = await waitFor('the game window mapped', async () =>
      (await gameWindow()).viewable ? gameWindow() : undefined,
    );
    await run('xdotool', ['windowactivate', '--sync', shown.id], app.env);
    await waitForDetection();
  });
  afterAll(async () => {
    await game?.stop();
    await app?.stop();
    await desktop?.stop();
    user?.remove();
  });

  it('tells the main page when the game is in front of it, and when it is back in front', async () => {
    await restoreWindowFocus(main);
    const mainFocused = () => main.evaluate(() => document.hasFocus());
    await waitFor('the main page behind the game', async () => ((await mainFocused()) ? undefined : true));
    await run('xdotool', ['windowactivate', '--sync', (await windowTitled(app.env, 'Tavrel')).id], app.env);
    await waitFor('the main page in front', async () => ((await mainFocused()) ? true : undefined));
    await run('xdotool', ['windowactivate', '--sync', gameId], app.env);
    await waitFor('the main page behind the game again', async () => ((await mainFocused()) ? undefined : true));
  });

  it('shows a tied pin inside the game without taking the focus', async () => {
    const gameBefore = await gameWindow();
    expect(await activeWindow(app.env)).toBe(gameBefore.id);
    const overlayInsideGame = async () => {
      const [overlay, game] = [await overlayWindow(), await gameWindow()];
      return overlay.viewable && inside(overlay, game) ? overlay : undefined;
    };
    let placed: X11Window | undefined;
    // The focus goes to the main window on purpose once the overlay is in
    // place: the game must have kept it until then.
    const active = await activeWindowsUntil(
      app.env,
      async () => {
        expect(await invoke(main, 'overlay_pin', pin())).toEqual({ ok: true, value: null });
        placed = await waitFor('the overlay inside the game', overlayInsideGame);
      },
      (await windowTitled(app.env, 'Tavrel')).id,
    );
    expect(active).toEqual([gameBefore.id]);
    expect(placed!.height).toBeLessThanOrEqual(500);
    // Hidden while the game is behind, back when it is in front again.
    await run('xdotool', ['windowactivate', '--sync', gameBefore.id], app.env);
    await waitFor('the overlay back inside the game', overlayInsideGame);
    expect((await status()).visible).toBe(true);
  });

  it('follows the game when it moves 100 px right', async () => {
    const gameBefore = await gameWindow();
    const overlayBefore = await overlayWindow();
    // The window manager places the frame, so the client may land a few
    // pixels off the asked-for spot: the overlay must follow the real move.
    const movedAt = Date.now();
    await run('xdotool', ['windowmove', '--relative', gameBefore.id, '100', '0'], app.env);
    const gameAfter = await waitFor('the game to move', async () => {
      const moved = await gameWindow();
      return moved.x !== gameBefore.x ? moved : undefined;
    });
    const dx = gameAfter.x - gameBefore.x;
    const dy = gameAfter.y - gameBefore.y;
    expect(dx).toBeGreaterThanOrEqual(100);
    const moved = await waitFor('the overlay to follow', async () => {
      const overlay = await overlayWindow();
      return overlay.x === overlayBefore.x + dx && overlay.y === overlayBefore.y + dy ? overlay : undefined;
    });
    // Measured, not asserted: one follow tick is 150 ms.
    console.log(`tavrel: overlay followed the game's move within ${Date.now() - movedAt} ms`);
    expect(inside(moved, gameAfter)).toBe(true);
  });

  it('lets a click at its centre through to the game while locked, since the start and again later, and takes it while unlocked', async () => {
    const overlayPage = await app.overlayPage();
    await overlayPage.evaluate(() => {
      const counted = window as unknown as { pressesSeen: number };
      counted.pressesSeen = 0;
      window.addEventListener('mousedown', () => counted.pressesSeen++, true);
    });
    const overlayPresses = () => overlayPage.evaluate(() => (window as unknown as { pressesSeen: number }).pressesSeen);
    const gameClicks = () =>
      [...(game?.output() ?? '').matchAll(/^click (-?\d+) (-?\d+)$/gm)].map((match) => ({
        x: Number(match[1]),
        y: Number(match[2]),
      }));
    const overlay = await overlayWindow();
    const centreX = overlay.x + Math.floor(overlay.width / 2);
    const centreY = overlay.y + Math.floor(overlay.height / 2);
    const pointAtCentre = async () => {
      // A synced move to where the pointer already is would wait forever.
      const there = (await run('xdotool', ['getmouselocation'], app.env)).startsWith(`x:${centreX} y:${centreY} `);
      if (!there) await run('xdotool', ['mousemove', '--sync', String(centreX), String(centreY)], app.env);
    };
    const clickCentre = async () => {
      await pointAtCentre();
      await run('xdotool', ['click', '1'], app.env);
    };
    const overlayTakesTheClick = async (what: string) => {
      const [pressesBefore, clicksBefore] = [await overlayPresses(), gameClicks().length];
      await clickCentre();
      await waitFor(what, async () => ((await overlayPresses()) > pressesBefore ? true : undefined));
      // X hands a press to one window only, so this one did not reach the game.
      expect(gameClicks()).toHaveLength(clicksBefore);
    };

    const gameTakesTheClick = async (what: string) => {
      const [pressesBefore, clicksBefore] = [await overlayPresses(), gameClicks().length];
      // The overlay applies its click-through to a window manager's frame once
      // it stands in place, a moment after it shows.
      await pointAtCentre();
      const overlayFrame = await topLevelOf(app.env, overlay.id);
      await waitFor('the pointer to pass through the overlay', async () =>
        (await topLevelUnderPointer(app.env)) !== overlayFrame ? true : undefined,
      );
      await clickCentre();
      const gameAt = await gameWindow();
      const click = await waitFor(what, async () => gameClicks()[clicksBefore]);
      expect(click).toEqual({ x: centreX - gameAt.x, y: centreY - gameAt.y });
      expect(await overlayPresses()).toBe(pressesBefore);
      expect((await overlayWindow()).viewable).toBe(true);
    };
    const setLocked = async (locked: boolean) => {
      expect(await invoke(main, 'overlay_set_locked', { locked })).toEqual({ ok: true, value: null });
      expect((await status()).locked).toBe(locked);
    };

    expect((await status()).locked).toBe(true);
    await gameTakesTheClick('the game to report the click through the overlay locked since the start');
    await setLocked(false);
    await overlayTakesTheClick('the unlocked overlay to take the click');
    await setLocked(true);
    await gameTakesTheClick('the game to report the click through the locked overlay');
    // Hidden while the game is behind, shown again when it is in front.
    await run('xdotool', ['windowactivate', '--sync', (await windowTitled(app.env, 'Tavrel')).id], app.env);
    await waitFor('the overlay hidden', async () => ((await overlayWindow()).viewable ? undefined : true));
    await run('xdotool', ['windowactivate', '--sync', gameId], app.env);
    await waitFor('the overlay shown again', async () => ((await overlayWindow()).viewable ? true : undefined));
    await gameTakesTheClick('the game to report the click through the overlay locked and shown again');
    await setLocked(false);
    await overlayTakesTheClick('the overlay, unlocked again, to take the click');
  });

  it('keeps the overlay place for the game after "Quit Tavrel" in the tray and a new start', async () => {
    expect(await invoke(main, 'overlay_set_locked', { locked: false })).toEqual({ ok: true, value: null });
    const game = await gameWindow();
    const before = await overlayWindow();
    // Still inside the game's client area, so the follow tick leaves it there.
    const target = { x: game.x + game.width - before.width - 30, y: before.y };
    await run('xdotool', ['windowmove', before.id, String(target.x), String(target.y)], app.env);
    const moved = await waitFor('the overlay at its new place', async () => {
      const overlay = await overlayWindow();
      return overlay.x !== before.x ? overlay : undefined;
    });

    const icon = await waitFor('the tray icon', () => trayIcon(app.env));
    await run('xdotool', ['mousemove', '--sync', String(icon.x + 4), String(icon.y + 4), 'click', '3'], app.env);
    const menu = await waitFor('the tray menu', () => popupMenu(app.env));
    // "Quit Tavrel" is the menu's last item.
    const quitAt = [menu.x + Math.floor(menu.width / 2), menu.y + menu.height - 12].map(String);
    await run('xdotool', ['mousemove', '--sync', ...quitAt, 'click', '1'], app.env);
    expect(await app.process.exited).toBe(0);

    app = await startApp({ desktop, user });
    main = await app.mainPage();
    // The pin outlived the restart; showing the overlay puts it where it was.
    await waitForDetection();
    await run('xdotool', ['windowactivate', '--sync', game.id], app.env);
    expect(await invoke(main, 'overlay_set_visible', { visible: true })).toEqual({ ok: true, value: null });
    const seen: string[] = [];
    const restored = await waitFor('the overlay shown again at its place', async () => {
      const overlay = await overlayWindow();
      seen.push(`${overlay.x},${overlay.y} ${overlay.width}x${overlay.height}${overlay.viewable ? '' : ' hidden'}`);
      return overlay.viewable && overlay.x === moved.x && overlay.y === moved.y ? overlay : undefined;
    }).catch((error: Error) => {
      throw new Error(
        `${error.message}; moved to ${moved.x},${moved.y} from ${before.x},${before.y}; last seen ${seen.slice(-10).join('; ')}`,
      );
    });
    expect([restored.width, restored.height]).toEqual([moved.width, moved.height]);
  });
});
