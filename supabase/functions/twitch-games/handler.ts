// The "twitch-games" function: GET ?q= searches the streaming service's game
// categories; POST {"refresh": true} refreshes the twitch_games table with the
// current top games and their rank. Plain fetch/Request/Response only, so the
// same code runs on the hosted functions runtime and in the local service.

export interface TwitchSettings {
  clientId: string | undefined;
  clientSecret: string | undefined;
  /** Base of the Helix API, e.g. https://api.twitch.tv/helix */
  apiBase: string;
  /** Base of the OAuth API, e.g. https://id.twitch.tv/oauth2 */
  authBase: string;
}

export interface DirectoryRow {
  twitch_id: string;
  name: string;
  box_art_url: string | null;
  rank: number;
}

/** Where the directory is kept (the twitch_games table, written with service rights). */
export interface DirectoryStore {
  newestUpdate(): Promise<string | null>;
  replaceAll(rows: DirectoryRow[]): Promise<void>;
}

export function twitchSettings(env: (name: string) => string | undefined): TwitchSettings {
  return {
    clientId: env('TWITCH_CLIENT_ID'),
    clientSecret: env('TWITCH_CLIENT_SECRET'),
    apiBase: (env('TWITCH_API_BASE') ?? 'https://api.twitch.tv/helix').replace(/\/+$/, ''),
    authBase: (env('TWITCH_AUTH_BASE') ?? 'https://id.twitch.tv/oauth2').replace(/\/+$/, ''),
  };
}

const TOP_GAMES = 500;
const PAGE_SIZE = 100;
const SEARCH_RESULTS = 20;
// A refresh within this time of the last one is skipped, so callers cannot
// make the function hammer the streaming service.
const MIN_REFRESH_MS = 60 * 60 * 1000;

// Searches: answers are kept per normalised query, and each caller may make
// only so many searches that reach the streaming service per minute, so that
// nobody can spend the project's quota there.
const SEARCH_CACHE_MS = 10 * 60 * 1000;
const SEARCH_CACHE_ENTRIES = 2000;
const SEARCHES_PER_MINUTE = 60;
const MINUTE_MS = 60_000;

const JSON_HEADERS = { 'Content-Type': 'application/json' };

/** Who calls: `id` tells callers apart for the search limit (a client address). */
export interface Caller {
  id: string;
  /** Whether the caller presented a live session of an account. */
  signedIn(): Promise<boolean>;
}

interface FoundGame {
  id: string;
  name: string;
  boxArt: string | null;
}

const searchCache = new Map<string, { at: number; games: FoundGame[] }>();
const searchCounts = new Map<string, { since: number; count: number }>();
/** The refresh in progress: concurrent callers share it instead of starting their own. */
let refreshing: Promise<Record<string, unknown>> | null = null;

/** Queries that differ only in case, spacing or Unicode form share one answer. */
export function normalisedQuery(query: string): string {
  return query.normalize('NFKC').trim().replace(/\s+/g, ' ').toLowerCase().slice(0, 100);
}

function cachedSearch(query: string, now: number): FoundGame[] | undefined {
  const entry = searchCache.get(query);
  if (entry && now - entry.at < SEARCH_CACHE_MS) return entry.games;
  searchCache.delete(query);
  return undefined;
}

function rememberSearch(query: string, games: FoundGame[], now: number): void {
  if (searchCache.size >= SEARCH_CACHE_ENTRIES) searchCache.delete(searchCache.keys().next().value!);
  searchCache.set(query, { at: now, games });
}

/** Counts one search of `caller` that reaches the streaming service; false once over the limit. */
function takeSearch(caller: string, now: number): boolean {
  for (const [id, window] of searchCounts) if (now - window.since >= MINUTE_MS) searchCounts.delete(id);
  const window = searchCounts.get(caller) ?? { since: now, count: 0 };
  window.count += 1;
  searchCounts.set(caller, window);
  return window.count <= SEARCHES_PER_MINUTE;
}

function json(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: JSON_HEADERS });
}

interface TwitchCategory {
  id: string;
  name: string;
  box_art_url?: string;
}

let cachedToken: { key: string; token: string; expiresAt: number } | null = null;

async function appToken(settings: TwitchSettings, fetcher: typeof fetch): Promise<string> {
  const key = `${settings.authBase}|${settings.clientId}`;
  if (cachedToken && cachedToken.key === key && cachedToken.expiresAt > Date.now() + 60_000) return cachedToken.token;
  const form = new URLSearchParams({
    client_id: settings.clientId ?? '',
    client_secret: settings.clientSecret ?? '',
    grant_type: 'client_credentials',
  });
  const answer = await fetcher(`${settings.authBase}/token`, { method: 'POST', body: form });
  if (!answer.ok) throw new Error(`token request failed with ${answer.status}`);
  const body = (await answer.json()) as { access_token: string; expires_in: number };
  cachedToken = { key, token: body.access_token, expiresAt: Date.now() + body.expires_in * 1000 };
  return body.access_token;
}

async function helix(settings: TwitchSettings, fetcher: typeof fetch, path: string, params: Record<string, string>) {
  const token = await appToken(settings, fetcher);
  const url = new URL(`${settings.apiBase}/${path}`);
  for (const [name, value] of Object.entries(params)) url.searchParams.set(name, value);
  const answer = await fetcher(url, {
    headers: { 'Client-Id': settings.clientId ?? '', Authorization: `Bearer ${token}` },
  });
  if (answer.status === 401) cachedToken = null;
  if (!answer.ok) throw new Error(`${path} failed with ${answer.status}`);
  return (await answer.json()) as { data: TwitchCategory[]; pagination?: { cursor?: string } };
}

async function search(settings: TwitchSettings, fetcher: typeof fetch, query: string, caller: string) {
  const key = normalisedQuery(query);
  if (key.length < 2) return json(200, { games: [] });
  const now = Date.now();
  const cached = cachedSearch(key, now);
  if (cached) return json(200, { games: cached });
  if (!takeSearch(caller, now)) return json(429, { error: 'Too many searches; try again in a minute' });
  const page = await helix(settings, fetcher, 'search/categories', { query: key, first: String(SEARCH_RESULTS) });
  const games = page.data.map((game) => ({ id: game.id, name: game.name, boxArt: game.box_art_url ?? null }));
  rememberSearch(key, games, now);
  return json(200, { games });
}

async function topGames(settings: TwitchSettings, fetcher: typeof fetch): Promise<DirectoryRow[]> {
  const rows: DirectoryRow[] = [];
  let cursor: string | undefined;
  while (rows.length < TOP_GAMES) {
    const page = await helix(settings, fetcher, 'games/top', {
      first: String(PAGE_SIZE),
      ...(cursor ? { after: cursor } : {}),
    });
    for (const game of page.data) {
      if (rows.length < TOP_GAMES && !rows.some((row) => row.twitch_id === game.id)) {
        rows.push({
          twitch_id: game.id,
          name: game.name,
          box_art_url: game.box_art_url ?? null,
          rank: rows.length + 1,
        });
      }
    }
    cursor = page.pagination?.cursor;
    if (!cursor || page.data.length === 0) break;
  }
  return rows;
}

async function refresh(settings: TwitchSettings, fetcher: typeof fetch, store: DirectoryStore) {
  const newest = await store.newestUpdate();
  if (newest && Date.now() - Date.parse(newest) < MIN_REFRESH_MS) return { refreshed: false };
  const rows = await topGames(settings, fetcher);
  if (rows.length) await store.replaceAll(rows);
  return { refreshed: rows.length > 0, count: rows.length };
}

/** One refresh at a time: a request during a refresh waits for it and gets its answer. */
async function sharedRefresh(settings: TwitchSettings, fetcher: typeof fetch, store: DirectoryStore) {
  refreshing ??= refresh(settings, fetcher, store).finally(() => {
    refreshing = null;
  });
  return json(200, await refreshing);
}

// Anyone with the project's key may search (within the per-caller limit),
// only accounts refresh.
export async function handleTwitchGames(
  req: Request,
  settings: TwitchSettings,
  store: DirectoryStore,
  caller: Caller,
  fetcher: typeof fetch = fetch,
): Promise<Response> {
  if (req.method === 'POST' && !(await caller.signedIn()))
    return json(401, { error: 'Sign in to refresh the directory' });
  if (!settings.clientId || !settings.clientSecret)
    return json(503, { error: 'The streaming directory is not configured' });
  try {
    if (req.method === 'GET')
      return await search(settings, fetcher, new URL(req.url).searchParams.get('q') ?? '', caller.id);
    if (req.method === 'POST') {
      const body = (await req.json().catch(() => ({}))) as { refresh?: unknown };
      if (body.refresh !== true) return json(400, { error: 'Send {"refresh": true} to refresh the directory' });
      return await sharedRefresh(settings, fetcher, store);
    }
    return json(405, { error: 'Method not allowed' });
  } catch (error) {
    console.error('twitch-games:', error instanceof Error ? error.message : String(error));
    return json(502, { error: 'The streaming service did not answer' });
  }
}
