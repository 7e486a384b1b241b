// The streaming service's list of popular games ("the streaming directory"),
// its search and the box art of game names. The cloud is reached through a
// narrow port so that guest builds (no cloud) and tests need no network.
import { boxArtUrl, isNonGameCategory, normalizeName } from './names';

export interface DirectoryEntry {
  id: string;
  name: string;
  /** null when the streaming service has no art for the game. */
  boxArt: string | null;
}

export interface DirectoryRow {
  twitch_id: string;
  name: string;
  box_art_url: string | null;
  updated_at: string;
}

/** What the directory needs from the cloud service. */
export interface DirectoryCloud {
  /** The stored top list ordered by rank (at most 500 rows); null on error or no data. */
  readTopGames(): Promise<DirectoryRow[] | null>;
  /** Asks the service to refresh its stored list; the outcome is not awaited. */
  requestRefresh(): void;
  /** Searches the directory; null on error or no data. */
  search(query: string, signal?: AbortSignal): Promise<DirectoryEntry[] | null>;
}

const STORED_LIST_KEY = 'tavrel.twitchGames';
const GAME_ART_KEY = 'tavrel.gameArt';
const DAY_MS = 86_400_000;
// The service's list is refreshed when its newest row is older than a day.
const STALE_AFTER_MS = DAY_MS;
// Box art found stays valid for 30 days; "no art" is retried after 3 days.
const ART_FOUND_TTL_MS = 30 * DAY_MS;
const ART_MISSING_TTL_MS = 3 * DAY_MS;

function cleanEntries(entries: DirectoryEntry[]): DirectoryEntry[] {
  return entries
    .filter((entry) => !isNonGameCategory(entry.name))
    .map((entry) => ({ ...entry, boxArt: entry.boxArt ? boxArtUrl(entry.boxArt) : null }));
}

function readJson<T>(key: string): T | null {
  try {
    const text = localStorage.getItem(key);
    return text ? (JSON.parse(text) as T) : null;
  } catch {
    return null;
  }
}

/** Remembers a value on this device; a full or disabled storage only means it is not remembered. */
function writeJson(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // Nothing to do: the next page load asks the cloud again.
  }
}

export function storedDirectory(): DirectoryEntry[] {
  const stored = readJson<DirectoryEntry[]>(STORED_LIST_KEY);
  return Array.isArray(stored) ? cleanEntries(stored) : [];
}

async function fetchDirectory(cloud: DirectoryCloud | null, now: number): Promise<DirectoryEntry[]> {
  if (!cloud) return storedDirectory();
  const rows = await cloud.readTopGames().catch(() => null);
  if (!rows || rows.length === 0) return storedDirectory();
  const newest = rows.reduce((max, row) => (row.updated_at > max ? row.updated_at : max), '');
  if (now - Date.parse(newest) > STALE_AFTER_MS) cloud.requestRefresh();
  const entries = cleanEntries(rows.map((row) => ({ id: row.twitch_id, name: row.name, boxArt: row.box_art_url })));
  if (entries.length === 0) return storedDirectory();
  writeJson(STORED_LIST_KEY, entries);
  return entries;
}

let loading: Promise<DirectoryEntry[]> | null = null;
let loaded: DirectoryEntry[] | null = null;
const listeners = new Set<(entries: DirectoryEntry[]) => void>();

/** Loads the directory once per page load; every caller shares the result. */
export function loadStreamingDirectory(cloud: DirectoryCloud | null): Promise<DirectoryEntry[]> {
  loading ??= fetchDirectory(cloud, Date.now()).then((entries) => {
    loaded = entries;
    for (const listener of listeners) listener(entries);
    return entries;
  });
  return loading;
}

/** Current list (the stored one until the load ends) and change subscription. */
export function currentDirectory(): DirectoryEntry[] {
  return loaded ?? storedDirectory();
}

export function subscribeDirectory(listener: (entries: DirectoryEntry[]) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export async function searchStreamingDirectory(
  cloud: DirectoryCloud | null,
  query: string,
  signal?: AbortSignal,
): Promise<DirectoryEntry[]> {
  const trimmed = query.trim();
  if (!cloud || trimmed.length < 2) return [];
  const found = await cloud.search(trimmed, signal).catch(() => null);
  return found ? cleanEntries(found) : [];
}

interface StoredArt {
  u: string | null;
  t: number;
}

const artLookups = new Map<string, Promise<string | null>>();

async function lookUpArt(cloud: DirectoryCloud | null, name: string, key: string): Promise<string | null> {
  if (!cloud || key.length < 2) return null;
  const found = await cloud.search(name.trim()).catch(() => null);
  if (!found) return null;
  const match = found.find((entry) => normalizeName(entry.name) === key);
  const url = match?.boxArt ? boxArtUrl(match.boxArt) : null;
  const stored = readJson<Record<string, StoredArt>>(GAME_ART_KEY) ?? {};
  stored[key] = { u: url, t: Date.now() };
  writeJson(GAME_ART_KEY, stored);
  return url;
}

/**
 * Box art for a game name: from the directory, else the remembered lookup,
 * else one lookup per name per page load. null means "show initials".
 */
export function boxArtFor(
  cloud: DirectoryCloud | null,
  name: string,
  now: number = Date.now(),
): Promise<string | null> {
  const key = normalizeName(name);
  const listed = currentDirectory().find((entry) => normalizeName(entry.name) === key);
  if (listed) return Promise.resolve(listed.boxArt);
  const remembered = readJson<Record<string, StoredArt>>(GAME_ART_KEY)?.[key];
  if (remembered) {
    const age = now - remembered.t;
    if (remembered.u && age < ART_FOUND_TTL_MS) return Promise.resolve(boxArtUrl(remembered.u));
    if (!remembered.u && age < ART_MISSING_TTL_MS) return Promise.resolve(null);
  }
  let lookup = artLookups.get(key);
  if (!lookup) {
    lookup = lookUpArt(cloud, name, key);
    artLookups.set(key, lookup);
  }
  return lookup;
}

/** Forgets the page-load state; for tests. */
export function resetStreamingDirectoryForTests(): void {
  loading = null;
  loaded = null;
  listeners.clear();
  artLookups.clear();
}
