// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderHook } from '@testing-library/react';
import { installHostStandIn } from '../../data/hostStandIn';
import { resetStreamingDirectoryForTests } from './streamingDirectory';
import {
  DETECT_LISTS_RETRIES,
  HOST_RETRY_DELAY_MS,
  resetHostGameSyncForTests,
  useHostGameSync,
  type SyncedGame,
} from './useHostGameSync';

/** The shell's stand-in, failing the first `failures[command]` calls of each command. */
function fakeHost(label: string, failures: Record<string, number> = {}) {
  const failingFirst = (command: string) => () => {
    const left = failures[command] ?? 0;
    if (left > 0) {
      failures[command] = left - 1;
      throw 'database is locked';
    }
    return null;
  };
  const host = installHostStandIn({
    label,
    answers: { sync_games: failingFirst('sync_games'), sync_detect_lists: failingFirst('sync_detect_lists') },
  });
  return {
    calls: (command: string) => host.calls.filter((call) => call.command === command),
  };
}

const valorant: SyncedGame = { id: 'g1', name: 'Valorant', slug: 'valorant' };
const poe: SyncedGame = { id: 'g2', name: 'Path of Exile 2', slug: 'path-of-exile-2' };
const custom: SyncedGame = { id: 'g3', name: 'Outer Wilds', slug: null };
const retired: SyncedGame = { id: 'g4', name: 'Old Game', slug: 'no-longer-listed' };

/** Lets promise callbacks and due timers run. */
async function advance(ms: number) {
  await vi.advanceTimersByTimeAsync(ms);
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  resetStreamingDirectoryForTests();
  resetHostGameSyncForTests();
});

afterEach(() => {
  vi.useRealTimers();
  delete window.__TAVREL_INTERNALS__;
});

describe('useHostGameSync', () => {
  it('sends each game with the process names of its catalogue entry', async () => {
    const host = fakeHost('main');
    renderHook(() => useHostGameSync([valorant, poe, custom, retired]));
    await advance(0);
    expect(host.calls('sync_games').map((call) => call.args)).toEqual([
      {
        games: [
          { id: 'g1', name: 'Valorant', processes: ['VALORANT-Win64-Shipping.exe'] },
          { id: 'g2', name: 'Path of Exile 2', processes: [] },
          { id: 'g3', name: 'Outer Wilds', processes: [] },
          { id: 'g4', name: 'Old Game', processes: [] },
        ],
      },
    ]);
  });

  it('waits for the list to load, then pushes every change', async () => {
    const host = fakeHost('main');
    const { rerender } = renderHook(({ games }) => useHostGameSync(games), {
      initialProps: { games: undefined as SyncedGame[] | undefined },
    });
    await advance(0);
    expect(host.calls('sync_games')).toHaveLength(0);
    rerender({ games: [] });
    await advance(0);
    rerender({ games: [valorant] });
    await advance(0);
    // A re-read of the same list sends nothing new.
    rerender({ games: [{ ...valorant }] });
    await advance(0);
    expect(host.calls('sync_games').map((call) => (call.args.games as unknown[]).length)).toEqual([0, 1]);
  });

  it.each([
    ['succeeds', 0, 1],
    ['fails once', 1, 2],
    ['fails twice', 2, 2],
  ])('tries the game list once more when the push %s', async (_, failures, expected) => {
    const host = fakeHost('main', { sync_games: failures });
    renderHook(() => useHostGameSync([valorant]));
    await advance(0);
    expect(host.calls('sync_games')).toHaveLength(1);
    await advance(HOST_RETRY_DELAY_MS * 10);
    expect(host.calls('sync_games')).toHaveLength(expected);
  });

  it('drops a pending retry when a newer list replaces it', async () => {
    const host = fakeHost('main', { sync_games: 1 });
    const { rerender } = renderHook(({ games }) => useHostGameSync(games), { initialProps: { games: [valorant] } });
    await advance(0);
    rerender({ games: [valorant, custom] });
    await advance(HOST_RETRY_DELAY_MS * 10);
    expect(host.calls('sync_games').map((call) => (call.args.games as unknown[]).length)).toEqual([1, 2]);
  });

  it.each([
    ['succeeds', 0, 1],
    ['fails three times', 3, 4],
    ['keeps failing', 100, DETECT_LISTS_RETRIES + 1],
  ])('sends the detection lists once per page load when the host %s', async (_, failures, expected) => {
    const host = fakeHost('main', { sync_detect_lists: failures });
    renderHook(() => useHostGameSync([valorant]));
    renderHook(() => useHostGameSync([valorant]));
    await advance(HOST_RETRY_DELAY_MS * 20);
    expect(host.calls('sync_detect_lists')).toHaveLength(expected);
    renderHook(() => useHostGameSync([]));
    await advance(HOST_RETRY_DELAY_MS * 20);
    expect(host.calls('sync_detect_lists')).toHaveLength(expected);
  });

  it('sends the catalogue and the remembered directory without non-game categories', async () => {
    localStorage.setItem(
      'tavrel.twitchGames',
      JSON.stringify([
        { id: '21779', name: 'League of Legends', boxArt: 'https://art.example/21779-52x72.jpg' },
        { id: '509658', name: 'Just Chatting', boxArt: '' },
      ]),
    );
    const host = fakeHost('main');
    renderHook(() => useHostGameSync([]));
    await advance(0);
    const [call] = host.calls('sync_detect_lists');
    expect(call.args.twitch).toEqual([{ id: '21779', name: 'League of Legends' }]);
    const catalog = call.args.catalog as { slug: string; processes: string[] }[];
    expect(catalog).toHaveLength(41);
    expect(catalog.find((entry) => entry.slug === 'baldurs-gate-3')?.processes).toEqual(['bg3.exe', 'bg3_dx11.exe']);
  });

  it('stays silent in the overlay window', async () => {
    const host = fakeHost('overlay');
    renderHook(() => useHostGameSync([valorant]));
    await advance(HOST_RETRY_DELAY_MS * 10);
    expect(host.calls('sync_games')).toEqual([]);
    expect(host.calls('sync_detect_lists')).toEqual([]);
  });
});
