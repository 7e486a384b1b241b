// A catalogue game made on this device gets a fresh id; once the catalogue's
// cloud id is known, the sync engine moves the game to it (with its folders,
// in the cache). What this device keeps by game id outside the cache follows
// through the moves recorded here.
import { hostBridge, inHost } from './host';
import type { LocalCache } from './localCache';
import type { GameKeyMover } from './sync/enginePorts';

/** Local storage: the game last selected in the workspace. */
export const LAST_GAME_KEY = 'tavrel.lastGame';
/** Meta key of the moves, kept for good (a handful of entries per device). */
export const GAME_KEY_MOVES = 'gameKeyMoves';

export interface GameKeyMove {
  from: string;
  to: string;
  /** True once the device-side data followed the move. */
  carried?: boolean;
}

export async function readGameKeyMoves(cache: LocalCache): Promise<GameKeyMove[]> {
  const stored = (await cache.meta.get(GAME_KEY_MOVES))?.value;
  return Array.isArray(stored) ? (stored as GameKeyMove[]) : [];
}

function readLastGame(): string | null {
  try {
    return localStorage.getItem(LAST_GAME_KEY);
  } catch {
    return null;
  }
}

/**
 * The page's mover: the game remembered as last selected (workspace and
 * overlay) and, inside the desktop app, what the host keeps by game id. A
 * host refusal rejects, so the moves are offered again at the next run.
 */
export const pageGameKeyMover: GameKeyMover = {
  async move(moves) {
    for (const { from, to } of moves) {
      if (inHost()) await hostBridge.moveGameData(from, to);
      if (readLastGame() === from) {
        try {
          localStorage.setItem(LAST_GAME_KEY, to);
        } catch {
          // Storage full or off: the workspace falls back to the first game.
        }
      }
    }
  },
};
