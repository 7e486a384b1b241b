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

const JSON_HEADERS = { 'Content-Type': 'application/json' };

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

async function search(settings: TwitchSettings, fetcher: typeof fetch, query: string): Promise<Response> {
  const trimmed = query.trim();
  if (trimmed.length < 2) return json(200, { games: [] });
  const page = await helix(settings, fetcher, 'search/categories', {
    query: trimmed.slice(0, 100),
    first: String(SEARCH_RESULTS),
  });
  return json(200, {
    games: page.data.map((game) => ({ id: game.id, name: game.name, boxArt: game.box_art_url ?? null })),
  });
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

async function refresh(settings: TwitchSettings, fetcher: typeof fetch, store: DirectoryStore): Promise<Response> {
  const newest = await store.newestUpdate();
  if (newest && Date.now() - Date.parse(newest) < MIN_REFRESH_MS) return json(200, { refreshed: false });
  const rows = await topGames(settings, fetcher);
  if (rows.length) await store.replaceAll(rows);
  return json(200, { refreshed: rows.length > 0, count: rows.length });
}

// `signedIn` tells whether the caller presented a valid session of an
// account: anyone with the project's key may search, only accounts refresh.
export async function handleTwitchGames(
  req: Request,
  settings: TwitchSettings,
  store: DirectoryStore,
  signedIn: () => Promise<boolean>,
  fetcher: typeof fetch = fetch,
): Promise<Response> {
  if (req.method === 'POST' && !(await signedIn())) return json(401, { error: 'Sign in to refresh the directory' });
  if (!settings.clientId || !settings.clientSecret)
    return json(503, { error: 'The streaming directory is not configured' });
  try {
    if (req.method === 'GET') return await search(settings, fetcher, new URL(req.url).searchParams.get('q') ?? '');
    if (req.method === 'POST') {
      const body = (await req.json().catch(() => ({}))) as { refresh?: unknown };
      if (body.refresh !== true) return json(400, { error: 'Send {"refresh": true} to refresh the directory' });
      return await refresh(settings, fetcher, store);
    }
    return json(405, { error: 'Method not allowed' });
  } catch (error) {
    console.error('twitch-games:', error instanceof Error ? error.message : String(error));
    return json(502, { error: 'The streaming service did not answer' });
  }
}
