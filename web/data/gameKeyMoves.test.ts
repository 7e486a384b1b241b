import { afterEach, describe, expect, it, vi } from 'vitest';
import { LAST_GAME_KEY, pageGameKeyMover } from './gameKeyMoves';
import { createHostStandIn, type StandInAnswer } from './hostStandIn';

function installPage(answers: Record<string, StandInAnswer> = {}, lastGame: string | null = null) {
  const host = createHostStandIn({ answers });
  const stored = new Map<string, string>(lastGame ? [[LAST_GAME_KEY, lastGame]] : []);
  vi.stubGlobal('window', { __TAVREL_INTERNALS__: host.internals });
  vi.stubGlobal('localStorage', {
    getItem: (key: string) => stored.get(key) ?? null,
    setItem: (key: string, value: string) => stored.set(key, value),
  });
  return { host, stored };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('the page mover of re-keyed games', () => {
  it("moves the host's data and the last game of each move", async () => {
    const { host, stored } = installPage({}, 'local-1');
    await pageGameKeyMover.move([
      { from: 'local-1', to: 'cloud-1' },
      { from: 'local-2', to: 'cloud-2' },
    ]);
    expect(host.calls).toEqual([
      { command: 'move_game_data', args: { fromGameId: 'local-1', toGameId: 'cloud-1' } },
      { command: 'move_game_data', args: { fromGameId: 'local-2', toGameId: 'cloud-2' } },
    ]);
    expect(stored.get(LAST_GAME_KEY)).toBe('cloud-1');
  });

  it('rejects when the host refuses, so the move is offered again', async () => {
    installPage({
      move_game_data: () => {
        throw new Error('database is locked');
      },
    });
    await expect(pageGameKeyMover.move([{ from: 'a', to: 'b' }])).rejects.toBe('database is locked');
  });

  it('in a browser moves only the last game', async () => {
    const stored = new Map([[LAST_GAME_KEY, 'a']]);
    vi.stubGlobal('localStorage', {
      getItem: (key: string) => stored.get(key) ?? null,
      setItem: (key: string, value: string) => stored.set(key, value),
    });
    await pageGameKeyMover.move([{ from: 'a', to: 'b' }]);
    expect(stored.get(LAST_GAME_KEY)).toBe('b');
  });
});
