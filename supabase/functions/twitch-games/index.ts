// Entry point on the hosted functions runtime (Deno). Secrets: TWITCH_CLIENT_ID,
// TWITCH_CLIENT_SECRET; optional TWITCH_API_BASE / TWITCH_AUTH_BASE. The
// runtime provides SUPABASE_URL and SUPABASE_SERVICE_ROLE_KEY.
import { createClient } from 'npm:@supabase/supabase-js@2';
import { handleTwitchGames, twitchSettings, type DirectoryRow, type DirectoryStore } from './handler.ts';

const CORS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': 'authorization, x-client-info, apikey, content-type',
  'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
};

const admin = createClient(Deno.env.get('SUPABASE_URL')!, Deno.env.get('SUPABASE_SERVICE_ROLE_KEY')!, {
  auth: { persistSession: false, autoRefreshToken: false },
});

const store: DirectoryStore = {
  async newestUpdate() {
    const { data, error } = await admin
      .from('twitch_games')
      .select('updated_at')
      .order('updated_at', { ascending: false })
      .limit(1);
    if (error) throw error;
    return data?.[0]?.updated_at ?? null;
  },
  async replaceAll(rows: DirectoryRow[]) {
    const { error } = await admin.rpc('replace_twitch_games', { rows });
    if (error) throw error;
  },
};

// The gateway does not check tokens for this function (the project's
// publishable key is no token, and guests search too), so a refresh asks the
// auth service whether the bearer token is a live session of an account.
async function callerSignedIn(req: Request): Promise<boolean> {
  const token = (req.headers.get('Authorization') ?? '').replace(/^Bearer\s+/i, '');
  if (token.split('.').length !== 3) return false;
  const { data, error } = await admin.auth.getUser(token);
  return !error && Boolean(data.user);
}

// The client's address as the platform's proxy reports it: searches are limited per address.
function callerAddress(req: Request): string {
  return (req.headers.get('x-forwarded-for') ?? '').split(',')[0].trim() || 'unknown';
}

Deno.serve(async (req: Request) => {
  if (req.method === 'OPTIONS') return new Response('ok', { headers: CORS });
  const answer = await handleTwitchGames(
    req,
    twitchSettings((name) => Deno.env.get(name)),
    store,
    {
      id: callerAddress(req),
      signedIn: () => callerSignedIn(req),
    },
  );
  for (const [name, value] of Object.entries(CORS)) answer.headers.set(name, value);
  return answer;
});
