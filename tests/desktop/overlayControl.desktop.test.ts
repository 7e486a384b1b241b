import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import { APP_ORIGIN, invokeValue, startApp, type RunningApp } from './harness/app';
import { startStandInGame, type StandInGame } from './harness/game';
import { run, waitFor } from './harness/processes';
import { describeWindow, inside, windowTitled } from './harness/x11';

// The overlay control page on the real app: a running catalogue game that is
// not in the list is offered for adding; adding it links it, pins a new note
// to it, and the overlay shows over the game. "Close overlay" ends the pin.
interface Pin {
  gameId: string;
  folderId: string;
  noteId: string;
  tied: boolean;
}

interface OverlayStatus {
  visible: boolean;
  pin: Pin | null;
  detected: { gameId: string | null } | null;
  running: { key: string; gameId: string | null }[];
}

describe('the overlay control page', () => {
  let app: RunningApp;
  let main: Page;
  let game: StandInGame | undefined;
  let gameWindowId = '';

  const status = () => invokeValue<OverlayStatus>(main, 'overlay_status');
  const pinnedCard = () => main.getByRole('region', { name: 'Pinned note' });
  const runningCard = () =>
    main.locator('section', { has: main.getByRole('heading', { name: 'Pin to a running game' }) });
  const overlayViewable = async () => (await windowTitled(app.env, 'Tavrel Overlay')).viewable;

  beforeAll(async () => {
    app = await startApp();
    main = await app.mainPage();
    // The stand-in game under a catalogue game's executable name.
    game = await startStandInGame(app.env, 'cs2.exe', 'Counter-Strike 2', { width: 800, height: 500 });
    gameWindowId = game.windowId;
    await main.goto(`${APP_ORIGIN}/app/overlay/`);
  });
  afterAll(async () => {
    await game?.stop();
    await app?.stop();
  });

  it('lists the running game from the catalogue the page sent, as not yet in the list', async () => {
    const row = runningCard().getByRole('button', { name: /Detected: Counter-Strike 2/ });
    await row.waitFor({ timeout: 30_000 });
    expect(await row.textContent()).toContain('Not in your games yet');
    // The only running game is selected at once, with its add box open.
    expect(await row.getAttribute('aria-pressed')).toBe('true');
    await runningCard().getByText('Add Counter-Strike 2 to your games and pin a new note to the overlay.').waitFor();
  });

  it('adds it, links it, pins a new note to it and shows the overlay over the game', async () => {
    await runningCard().getByRole('button', { name: 'Add Counter-Strike 2' }).click();
    const pinned = await waitFor('the pin', async () => (await status()).pin ?? undefined);
    expect(pinned.tied).toBe(true);
    await pinnedCard().getByText('Pinned to Counter-Strike 2').waitFor();
    await pinnedCard().getByText('Counter-Strike 2 notes').waitFor();
    await pinnedCard()
      .getByText(/Counter-Strike 2 · \S+ Notes/)
      .waitFor();

    // The page pushed the new game with its executable: the host now links the process to it.
    await waitFor('the game linked', async () =>
      (await status()).detected?.gameId === pinned.gameId ? true : undefined,
    );
    const row = runningCard().getByRole('button', { name: /Detected: Counter-Strike 2/ });
    await row.getByText('Pinned', { exact: true }).waitFor();
    expect(await row.textContent()).not.toContain('Not in your games yet');
    const current = runningCard().getByRole('button', { name: 'Pinned', exact: true }).last();
    await current.waitFor();
    expect(await current.isDisabled()).toBe(true);

    // A tied overlay shows once its game is in front, inside the game's window.
    await run('xdotool', ['windowactivate', '--sync', gameWindowId], app.env);
    await waitFor('the overlay shown over the game', async () => {
      const overlay = await windowTitled(app.env, 'Tavrel Overlay');
      const gameWindow = await describeWindow(app.env, gameWindowId);
      return (await status()).visible && overlay.viewable && inside(overlay, gameWindow) ? true : undefined;
    });
    await waitFor('the page to see it shown', async () =>
      (await pinnedCard().getByRole('button', { name: 'Show', exact: true }).count()) === 0 ? true : undefined,
    );
  });

  it('"Close overlay" clears the pin and hides the overlay', async () => {
    await pinnedCard().getByRole('button', { name: 'Close overlay' }).click();
    await waitFor('no pin', async () => {
      const now = await status();
      return now.pin === null && !now.visible ? true : undefined;
    });
    await pinnedCard().waitFor({ state: 'detached' });
    expect(await overlayViewable()).toBe(false);
    await runningCard().getByRole('button', { name: 'Pin to game' }).waitFor();
  });

  it('shows a note in the free overlay at once', async () => {
    const free = main.locator('section', { has: main.getByRole('heading', { name: 'Free overlay' }) });
    await free.getByRole('button', { name: 'Show in overlay' }).click();
    const shown = await waitFor('the free pin shown', async () => {
      const now = await status();
      return now.pin && now.visible ? now.pin : undefined;
    });
    expect(shown.tied).toBe(false);
    await pinnedCard().getByText('In the overlay').waitFor();
    await free.getByRole('button', { name: 'Showing' }).waitFor();
    expect(await overlayViewable()).toBe(true);
    await pinnedCard().getByRole('button', { name: 'Close overlay' }).click();
    await waitFor('no pin', async () => ((await status()).pin === null ? true : undefined));
  });

  it("keeps a game's link, place, opacity and pin when the cloud gives the game a new id", async () => {
    const gameId = (await status()).detected?.gameId;
    expect(gameId).toBeTruthy();
    const note = { gameId: gameId!, folderId: crypto.randomUUID(), noteId: crypto.randomUUID() };
    await invokeValue(main, 'set_binding', { gameId: note.gameId, process: 'cs2.exe' });
    await invokeValue(main, 'save_overlay_opacity', { gameId: note.gameId, opacity: 0.5 });
    await invokeValue(main, 'overlay_pin', { ...note, tied: true });
    await run('xdotool', ['windowactivate', '--sync', gameWindowId], app.env);
    await waitFor('the overlay shown over the game', async () => ((await status()).visible ? true : undefined));

    const cloudId = crypto.randomUUID();
    await invokeValue(main, 'move_game_data', { fromGameId: note.gameId, toGameId: cloudId });
    expect((await status()).pin).toEqual({ ...note, gameId: cloudId, tied: true });
    const bindings = await invokeValue<{ gameId: string; processes: string[]; isOverride: boolean }[]>(
      main,
      'get_bindings',
    );
    expect(bindings.map((binding) => binding.gameId)).toEqual([cloudId]);
    expect(bindings[0]).toMatchObject({ processes: ['cs2.exe'], isOverride: true });
    expect(await invokeValue(main, 'get_overlay_state', { gameId: cloudId })).toMatchObject({ opacity: 0.5 });
    expect(await invokeValue(main, 'get_overlay_state', { gameId: note.gameId })).toBeNull();
    // The watcher's next scans still find the running game, under its new id, and the overlay stays over it.
    await waitFor('the game detected under its new id', async () => {
      const now = await status();
      return now.detected?.gameId === cloudId && now.running.some((game) => game.gameId === cloudId) && now.visible
        ? true
        : undefined;
    });
    await invokeValue(main, 'overlay_close');
  });
});
