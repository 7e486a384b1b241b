import type { IncomingMessage, ServerResponse } from 'node:http';
import { handleTwitchGames, twitchSettings, type DirectoryStore } from '../../supabase/functions/twitch-games/handler';
import type { ServiceContext } from './context';
import { asCaller, type Claims } from './db';
import { HttpError, readBody } from './http';

const SERVICE: Claims = { role: 'service_role' };

// The function writes with service rights, as the hosted runtime's service
// key does; its callers only reach it through the handler's own checks.
function directoryStore(ctx: ServiceContext): DirectoryStore {
  return {
    async newestUpdate() {
      return asCaller(
        ctx.pool,
        SERVICE,
        async (client) =>
          (await client.query<{ at: string | null }>('select max(updated_at)::text as at from public.twitch_games'))
            .rows[0].at,
      );
    },
    async replaceAll(rows) {
      await asCaller(ctx.pool, SERVICE, (client) =>
        client.query('select public.replace_twitch_games($1::jsonb)', [JSON.stringify(rows)]),
      );
    },
  };
}

async function toRequest(req: IncomingMessage, url: URL): Promise<Request> {
  const hasBody = req.method !== 'GET' && req.method !== 'HEAD';
  return new Request(url, {
    method: req.method,
    headers: { 'content-type': String(req.headers['content-type'] ?? 'application/json') },
    body: hasBody ? await readBody(req) : undefined,
  });
}

/** /functions/v1/<name>: only "twitch-games" exists. */
export async function handleFunction(
  ctx: ServiceContext,
  req: IncomingMessage,
  res: ServerResponse,
  url: URL,
  claims: Claims,
) {
  if (url.pathname !== '/functions/v1/twitch-games') throw new HttpError(404, { message: 'Function not found' });
  const answer = await handleTwitchGames(
    await toRequest(req, url),
    twitchSettings((name) => ctx.env[name]),
    directoryStore(ctx),
    {
      id: req.socket.remoteAddress ?? 'unknown',
      signedIn: async () => claims.role === 'authenticated' || claims.role === 'service_role',
    },
  );
  res.writeHead(answer.status, Object.fromEntries(answer.headers));
  res.end(Buffer.from(await answer.arrayBuffer()));
}
