import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { REPO_ROOT } from './app';
import { startProcess, waitFor, type Started } from './processes';

/** The stand-in game: one X11 window of the asked size that reports its id and the clicks it gets. */
export function testGameBinary(): string {
  return process.env.TAVREL_TEST_GAME ?? join(REPO_ROOT, 'build', 'tests', 'tavrel_test_game');
}

export interface StandInGame {
  readonly process: Started;
  /** The X11 id of its window, as the game printed it. */
  readonly windowId: string;
  /** Stops the game and removes its copy. */
  stop(): Promise<void>;
}

/**
 * Runs the stand-in game under the executable name `file` (say "cs2.exe"),
 * from a copy in a fresh temporary directory, and waits for its window.
 */
export async function startStandInGame(
  env: NodeJS.ProcessEnv,
  file: string,
  title: string,
  size: { width: number; height: number },
): Promise<StandInGame> {
  const dir = mkdtempSync(join(tmpdir(), 'tavrel-game-'));
  const executable = join(dir, file);
  copyFileSync(testGameBinary(), executable);
  const game = startProcess(executable, [title, String(size.width), String(size.height)], { env });
  const stop = async () => {
    await game.stop();
    rmSync(dir, { recursive: true, force: true });
  };
  try {
    const windowId = await waitFor(`the window of ${file}`, async () => /^window (\d+)$/m.exec(game.output())?.[1]);
    return { process: game, windowId, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
