import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import { invoke, invokeValue, startApp, type RunningApp } from './harness/app';
import { startStandInGame, type StandInGame } from './harness/game';
import { waitFor } from './harness/processes';

// Game detection on the real app: a process whose executable is named like a
// catalogue game's, with a game-sized window, shows up in the overlay status,
// becomes the detected game once it is linked to a user game, and disappears
// when it exits.
interface RunningGame {
  key: string;
  gameId: string | null;
  name: string;
  slug: string | null;
}

interface OverlayStatus {
  running: RunningGame[];
  detected: RunningGame | null;
}

const CATALOG = [{ slug: 'counter-strike-2', name: 'Counter-Strike 2', processes: ['cs2.exe'] }];
const USER_GAME = { id: 'g-cs2', name: 'Counter-Strike 2', processes: ['cs2.exe'] };

describe('game detection in the running app', () => {
  let app: RunningApp;
  let main: Page;
  let game: StandInGame | undefined;

  const status = () => invokeValue<OverlayStatus>(main, 'overlay_status');
  // Waits like waitFor and prints how long the change took to show (a
  // detection cycle is 3 s), for the record rather than as a pass mark.
  const seen = async <T>(what: string, probe: () => Promise<T | undefined>): Promise<T> => {
    const startedAt = Date.now();
    const value = await waitFor(what, probe);
    console.log(`detection: ${what} after ${Date.now() - startedAt} ms`);
    return value;
  };

  beforeAll(async () => {
    app = await startApp();
    main = await app.mainPage();
    game = await startStandInGame(app.env, 'cs2.exe', 'Counter-Strike 2', { width: 1024, height: 640 });
  });
  afterAll(async () => {
    await game?.stop();
    await app?.stop();
  });

  it('lists a running catalogue game that no user game claims, undetected', async () => {
    expect(await invoke(main, 'sync_detect_lists', { catalog: CATALOG, twitch: [] })).toEqual({
      ok: true,
      value: null,
    });
    const listed = await seen('cs2.exe in the running list', async () => {
      const current = await status();
      return current.running.some((entry) => entry.key === 'catalog:counter-strike-2') ? current : undefined;
    });
    expect(listed.running).toContainEqual({
      key: 'catalog:counter-strike-2',
      gameId: null,
      name: 'Counter-Strike 2',
      slug: 'counter-strike-2',
    });
    expect(listed.detected).toBeNull();
  });

  it('detects it once it is linked to a user game', async () => {
    expect(await invoke(main, 'sync_games', { games: [USER_GAME] })).toEqual({ ok: true, value: null });
    const detected = await seen('the linked game to be detected', async () => {
      const current = await status();
      return current.detected?.gameId === USER_GAME.id ? current.detected : undefined;
    });
    expect(detected).toEqual({ key: USER_GAME.id, gameId: USER_GAME.id, name: USER_GAME.name, slug: null });
  });

  it('drops it when the game exits', async () => {
    await game?.stop();
    const after = await seen('the game to leave the running list', async () => {
      const current = await status();
      return current.running.length === 0 ? current : undefined;
    });
    expect(after.detected).toBeNull();
  });
});
