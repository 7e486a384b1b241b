import { useEffect } from 'react';
import { currentWindowLabel, hostBridge, type CatalogEntry, type GameIn, type TwitchEntry } from '../../data/host';
import { CATALOG_BY_SLUG, GAME_CATALOG } from './catalog';
import { directoryCloud } from './directoryCloud';
import { loadStreamingDirectory, type DirectoryEntry } from './streamingDirectory';

/** What the host needs of a game to recognise it running. */
export interface SyncedGame {
  id: string;
  name: string;
  slug: string | null;
}

// A failed push is tried again after a short pause.
export const HOST_RETRY_DELAY_MS = 2000;
// The detection lists are worth a few more attempts: they are sent once per page load.
export const DETECT_LISTS_RETRIES = 5;

/** The user's games as the host matches them: custom games and unknown slugs have no process names. */
export function gamesForHost(games: readonly SyncedGame[]): GameIn[] {
  return games.map((game) => ({
    id: game.id,
    name: game.name,
    processes: [...((game.slug && CATALOG_BY_SLUG.get(game.slug)?.processes) || [])],
  }));
}

export function detectListsForHost(directory: readonly DirectoryEntry[]): {
  catalog: CatalogEntry[];
  twitch: TwitchEntry[];
} {
  return {
    catalog: GAME_CATALOG.map((game) => ({ slug: game.slug, name: game.name, processes: [...game.processes] })),
    twitch: directory.map((entry) => ({ id: entry.id, name: entry.name })),
  };
}

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

let detectListsSent = false;

async function sendDetectLists(): Promise<void> {
  const directory = await loadStreamingDirectory(directoryCloud()).catch(() => []);
  const { catalog, twitch } = detectListsForHost(directory);
  for (let attempt = 0; attempt <= DETECT_LISTS_RETRIES; attempt++) {
    if (attempt > 0) await pause(HOST_RETRY_DELAY_MS);
    try {
      await hostBridge.syncDetectLists(catalog, twitch);
      return;
    } catch {
      // Tried again below; after the last retry the host simply lacks the lists until the next load.
    }
  }
}

/**
 * Keeps the host's detection inputs in step with the game list: the user's
 * games on every change, the catalogue and the streaming directory once per
 * page load. Only the main window pushes, so two windows never race.
 * `games` is undefined while the list is still loading.
 */
export function useHostGameSync(games: readonly SyncedGame[] | undefined): void {
  const isMain = currentWindowLabel() === 'main';

  useEffect(() => {
    if (!isMain || detectListsSent) return;
    detectListsSent = true;
    void sendDetectLists();
  }, [isMain]);

  // Pushed when what the host would receive changes, not on every re-read of the list.
  const payload = games && isMain ? JSON.stringify(gamesForHost(games)) : null;
  useEffect(() => {
    if (payload === null) return;
    const list = JSON.parse(payload) as GameIn[];
    let current = true;
    let retry: ReturnType<typeof setTimeout> | undefined;
    hostBridge.syncGames(list).catch(() => {
      if (!current) return;
      retry = setTimeout(() => {
        hostBridge.syncGames(list).catch(() => {});
      }, HOST_RETRY_DELAY_MS);
    });
    // A newer list replaces a retry still waiting for this one.
    return () => {
      current = false;
      clearTimeout(retry);
    };
  }, [payload]);
}

/** Forgets that the detection lists were sent; for tests. */
export function resetHostGameSyncForTests(): void {
  detectListsSent = false;
}
