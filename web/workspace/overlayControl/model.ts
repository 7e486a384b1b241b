// Decisions of the overlay control page, kept apart from the view.
import { normalizeName } from '../library/names';

export interface RunningEntry {
  key: string;
  gameId: string | null;
  name: string;
  slug: string | null;
}

export interface LibraryGame {
  id: string;
  slug: string | null;
  name: string;
}

export interface PinChoice {
  gameId: string;
  folderId: string;
  noteId: string;
  tied: boolean;
}

/** The user's game a running entry stands for: by id, else slug, else name. */
export function matchRunningGame<G extends LibraryGame>(entry: RunningEntry, games: readonly G[]): G | undefined {
  if (entry.gameId) {
    const byId = games.find((game) => game.id === entry.gameId);
    if (byId) return byId;
  }
  const name = normalizeName(entry.name);
  return games.find((game) => (entry.slug && game.slug === entry.slug) || normalizeName(game.name) === name);
}

/** Keeps the selected entry while it runs; else the `g` game's entry; else the only entry. */
export function selectRunningKey(
  previous: string | null,
  running: readonly RunningEntry[],
  queryGameId: string | null,
): string | null {
  if (previous && running.some((entry) => entry.key === previous)) return previous;
  const asked = queryGameId ? running.find((entry) => entry.gameId === queryGameId) : undefined;
  if (asked) return asked.key;
  return running.length === 1 ? running[0].key : null;
}

/** The chooser's choice is what the overlay already shows. */
export function isCurrentChoice(
  pin: PinChoice | null,
  gameId: string,
  tied: boolean,
  folderId: string | null,
  noteId: string | null,
): boolean {
  return (
    pin !== null && pin.gameId === gameId && pin.tied === tied && pin.folderId === folderId && pin.noteId === noteId
  );
}

export type PinButtonIcon = 'tick' | 'pin' | 'eye';

export function pinButtonLabel(
  current: boolean,
  tied: boolean,
  anythingPinned: boolean,
): { icon: PinButtonIcon; text: string } {
  if (current) return { icon: 'tick', text: tied ? 'Pinned' : 'Showing' };
  if (!tied) return { icon: 'eye', text: 'Show in overlay' };
  return { icon: 'pin', text: anythingPinned ? 'Switch to this note' : 'Pin to game' };
}
