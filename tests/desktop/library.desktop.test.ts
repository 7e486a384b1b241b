import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import { invokeValue, startApp, type RunningApp } from './harness/app';
import { startStandInGame, type StandInGame } from './harness/game';
import { waitFor } from './harness/processes';
import { addGameThroughDialog } from './harness/workspace';

// The game library on the real app: games added and removed in the workspace
// reach the host's store, and the folder drawer's detection section binds a
// running process to a game, which the watcher then detects.
interface GameBinding {
  gameId: string;
  name: string;
  processes: string[];
  isOverride: boolean;
}

interface OverlayStatus {
  running: { key: string; gameId: string | null }[];
  detected: { gameId: string | null } | null;
}

describe('the game library in the desktop app', () => {
  let app: RunningApp;
  let main: Page;
  const games: StandInGame[] = [];
  let outerWildsId = '';

  const bindingOf = async (gameId: string) =>
    (await invokeValue<GameBinding[]>(main, 'get_bindings')).find((binding) => binding.gameId === gameId);
  const status = () => invokeValue<OverlayStatus>(main, 'overlay_status');
  const rail = () => main.getByRole('navigation', { name: 'Games' });
  const dialog = () => main.getByRole('dialog');

  const addThroughDialog = (query: string, choice: string | RegExp, name: string) =>
    addGameThroughDialog(main, query, choice, name);

  beforeAll(async () => {
    app = await startApp();
    main = await app.mainPage();
    // A catalogue game and one the catalogue does not know, each with a game-sized window.
    for (const [file, title] of [
      ['cs2.exe', 'Counter-Strike 2'],
      ['OuterWilds.exe', 'Outer Wilds'],
    ] as const) {
      games.push(await startStandInGame(app.env, file, title, { width: 1024, height: 640 }));
    }
  });
  afterAll(async () => {
    for (const game of games) await game.stop();
    await app?.stop();
  });

  it('gives the host the catalogue on page load, so a running catalogue game is listed before any is added', async () => {
    const listed = await waitFor('cs2.exe in the running list', async () => {
      const current = await status();
      return current.running.find((entry) => entry.key === 'catalog:counter-strike-2');
    });
    expect(listed.gameId).toBeNull();
  });

  it('sends every game added or removed in the workspace to the host', async () => {
    const cs2Id = await addThroughDialog('counter', 'Counter-Strike 2', 'Counter-Strike 2');
    expect(await waitFor('Counter-Strike 2 in the host', () => bindingOf(cs2Id))).toEqual({
      gameId: cs2Id,
      name: 'Counter-Strike 2',
      processes: ['cs2.exe'],
      isOverride: false,
    });
    // The host now links the running cs2.exe to the user's game.
    await waitFor('Counter-Strike 2 detected', async () =>
      (await status()).detected?.gameId === cs2Id ? true : undefined,
    );

    outerWildsId = await addThroughDialog('Outer Wilds', /^Add “Outer Wilds”/, 'Outer Wilds');
    expect(await waitFor('Outer Wilds in the host', () => bindingOf(outerWildsId))).toEqual({
      gameId: outerWildsId,
      name: 'Outer Wilds',
      processes: [],
      isOverride: false,
    });

    await rail().getByRole('button', { name: 'Counter-Strike 2' }).click();
    await main.getByRole('button', { name: 'Game options' }).click();
    await main.getByRole('menuitem', { name: 'Remove game…' }).click();
    await dialog().getByRole('button', { name: 'Remove game & notes' }).click();
    await waitFor('Counter-Strike 2 gone from the host', async () => ((await bindingOf(cs2Id)) ? undefined : true));
    expect(await bindingOf(outerWildsId)).toBeDefined();
  });

  it('binds a running process picked in the folder drawer, and the watcher detects the game', async () => {
    expect(outerWildsId).not.toBe('');
    await rail().getByRole('button', { name: 'Outer Wilds' }).click();
    await main.getByRole('button', { name: 'New folder' }).first().click();
    await main.getByLabel('Folder name').fill('Routes');
    await main.getByRole('button', { name: 'Create' }).click();
    await main.getByRole('button', { name: 'Settings for Routes' }).click();
    await dialog().getByRole('tab', { name: 'Overlay' }).click();

    const code = dialog().getByLabel('Detected process');
    await code.filter({ hasText: 'Not set' }).waitFor();
    await dialog().getByRole('button', { name: 'Pick process' }).click();
    await dialog().getByLabel('Filter processes').fill('outerwilds');
    await dialog()
      .getByRole('list', { name: 'Running processes' })
      .getByRole('button', { name: 'OuterWilds.exe' })
      .click();

    await code.filter({ hasText: 'OuterWilds.exe' }).waitFor();
    await dialog().getByText('Custom', { exact: true }).waitFor();
    expect(await bindingOf(outerWildsId)).toEqual({
      gameId: outerWildsId,
      name: 'Outer Wilds',
      processes: ['OuterWilds.exe'],
      isOverride: true,
    });
    await waitFor('Outer Wilds detected', async () =>
      (await status()).detected?.gameId === outerWildsId ? true : undefined,
    );

    await dialog().getByRole('button', { name: 'Use default' }).click();
    await code.filter({ hasText: 'Not set' }).waitFor();
    expect(await bindingOf(outerWildsId)).toMatchObject({ processes: [], isOverride: false });
  });
});
