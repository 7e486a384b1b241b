// What the "Add a game" dialog shows for a query: pure, so the view stays thin.
import { GAME_CATALOG, type CatalogGame } from './catalog';
import { normalizeName, rankMatches } from './names';
import type { DirectoryEntry } from './streamingDirectory';

/** A game chosen in the dialog: a catalogue entry or a custom name. */
export type GamePick = { kind: 'catalog'; slug: string; name: string } | { kind: 'custom'; name: string };

export interface ListedGame {
  slug: string | null;
  name: string;
}

export interface Marked<T> {
  item: T;
  added: boolean;
}

export interface AddGameView {
  /** "Popular on Twitch": shown with no query and a known directory. */
  popular: Marked<DirectoryEntry>[] | null;
  catalogRows: Marked<CatalogGame>[];
  moreGames: Marked<DirectoryEntry>[];
  notInList: boolean;
  /** The custom row's text (the trimmed field value in its own case), or null. */
  customName: string | null;
}

// The grid shows the first hundred popular games.
const POPULAR_LIMIT = 100;

const CATALOG_NAMES = new Set(GAME_CATALOG.map((game) => normalizeName(game.name)));

export function addedMarkers(games: readonly ListedGame[]) {
  const slugs = new Set(games.flatMap((game) => (game.slug ? [game.slug] : [])));
  const customNames = new Set(games.filter((game) => !game.slug).map((game) => game.name.toLowerCase()));
  const normalized = new Set(games.map((game) => normalizeName(game.name)));
  return {
    catalog: (entry: CatalogGame) => slugs.has(entry.slug),
    custom: (name: string) => customNames.has(name.toLowerCase()),
    directory: (entry: DirectoryEntry) => normalized.has(normalizeName(entry.name)),
  };
}

export function buildAddGameView(
  fieldValue: string,
  games: readonly ListedGame[],
  directory: readonly DirectoryEntry[],
  remoteMatches: readonly DirectoryEntry[],
): AddGameView {
  const query = fieldValue.trim().toLowerCase();
  const added = addedMarkers(games);
  const mark = <T>(items: readonly T[], isAdded: (item: T) => boolean) =>
    items.map((item) => ({ item, added: isAdded(item) }));

  const catalogMatches = query ? rankMatches(GAME_CATALOG, query) : [...GAME_CATALOG];
  const remote = query.length >= 2 ? rankMatches(remoteMatches, query) : [];
  const more = remote.filter((entry) => !CATALOG_NAMES.has(normalizeName(entry.name)));
  const popular = !query && directory.length > 0 ? mark(directory.slice(0, POPULAR_LIMIT), added.directory) : null;

  const takenName =
    remote.some((entry) => entry.name.toLowerCase() === query) ||
    GAME_CATALOG.some((entry) => entry.name.toLowerCase() === query) ||
    added.custom(query);

  return {
    popular,
    catalogRows: popular ? [] : mark(catalogMatches, added.catalog),
    moreGames: mark(more, added.directory),
    notInList: query.length > 0 && catalogMatches.length === 0 && remote.length === 0,
    customName: query && !takenName ? fieldValue.trim() : null,
  };
}

/** A directory entry adds the catalogue game of the same name, else a custom game. */
export function pickForDirectoryEntry(entry: DirectoryEntry): GamePick {
  const key = normalizeName(entry.name);
  const known = GAME_CATALOG.find((game) => normalizeName(game.name) === key);
  return known ? { kind: 'catalog', slug: known.slug, name: known.name } : { kind: 'custom', name: entry.name };
}
