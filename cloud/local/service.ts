import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { hostedLimits } from './auth/limits';
import { Outbox } from './auth/outbox';
import { handleAuth } from './auth/routes';
import { DEFAULT_AUTH_SETTINGS, type AuthSettings } from './auth/settings';
import { startCluster, type Cluster } from './cluster';
import type { ServiceContext } from './context';
import { applySchema, openPool } from './db';
import { handleFunction } from './functions';
import { applyCors, bearerToken, HttpError, readJson, sendEmpty, sendJson } from './http';
import { claimsFor, makeKeys, sameText, type KeySettings, type ServiceKeys } from './keys';
import { Realtime, type RealtimeSettings } from './realtime/server';
import { loadCatalog } from './rest/catalog';
import { handleRest } from './rest/handler';

export interface ServiceOptions {
  /** Port on 127.0.0.1; 0 picks a free one. */
  port?: number;
  /** Also append every outgoing mail to this JSON-lines file. */
  outboxFile?: string | null;
  /** Settings and secrets handed to the functions (e.g. TWITCH_CLIENT_ID). */
  env?: Record<string, string | undefined>;
  keys?: KeySettings;
  /** Token lifetime and refresh-token reuse (the hosted defaults otherwise). */
  auth?: AuthSettings;
  /** The realtime heartbeat timeout (the hosted default otherwise). */
  realtime?: RealtimeSettings;
}

export interface RunningService {
  endpoint: string;
  publishableKey: string;
  secretKey: string;
  databasePid: number;
  stop(): Promise<void>;
}

function apiKeyOf(req: IncomingMessage, url: URL): string | null {
  const header = req.headers.apikey;
  return (Array.isArray(header) ? header[0] : header) ?? url.searchParams.get('apikey');
}

function knownKey(keys: ServiceKeys, key: string | null): boolean {
  return key !== null && (sameText(key, keys.publishableKey) || sameText(key, keys.secretKey));
}

async function dispatch(
  ctx: ServiceContext,
  realtime: Realtime | null,
  req: IncomingMessage,
  res: ServerResponse,
): Promise<void> {
  const url = new URL(req.url ?? '/', ctx.endpoint);
  if (req.method === 'OPTIONS') return sendEmpty(res, 204);
  // Mail links are opened in a browser without a key.
  if (req.method === 'GET' && url.pathname === '/auth/v1/verify') return handleAuth(ctx, req, res, url);
  const apiKey = apiKeyOf(req, url);
  if (!knownKey(ctx.keys, apiKey))
    throw new HttpError(401, { message: 'Invalid API key', hint: 'Double check your project API key.' });
  if (url.pathname.startsWith('/__')) {
    if (!sameText(apiKey!, ctx.keys.secretKey))
      throw new HttpError(403, { message: 'The test hooks need the secret key' });
    return testHook(ctx, realtime, req, res, url);
  }
  if (url.pathname.startsWith('/auth/v1/')) return handleAuth(ctx, req, res, url);
  const claims = await claimsFor(ctx.keys, bearerToken(req) ?? apiKey);
  if (!claims)
    throw new HttpError(401, { code: 'PGRST301', message: 'JWT expired or invalid', details: null, hint: null });
  if (url.pathname.startsWith('/rest/v1/')) return handleRest(ctx, req, res, url, claims);
  if (url.pathname.startsWith('/functions/v1/')) return handleFunction(ctx, req, res, url, claims);
  if (url.pathname === '/realtime/v1/api/broadcast' && req.method === 'POST' && realtime) {
    const body = (await readJson(req)) as { messages?: unknown };
    return sendEmpty(res, await realtime.broadcastOverHttp(claims, body?.messages));
  }
  throw new HttpError(404, { message: 'Not found' });
}

/**
 * What tests need beyond the hosted interface: the mail outbox, cutting every
 * realtime socket, and ageing a note's update rows (compaction folds only rows
 * older than a minute).
 */
async function testHook(
  ctx: ServiceContext,
  realtime: Realtime | null,
  req: IncomingMessage,
  res: ServerResponse,
  url: URL,
): Promise<void> {
  if (url.pathname === '/__outbox') return sendJson(res, 200, ctx.outbox.list(url.searchParams.get('to')));
  if (url.pathname === '/__realtime/drop' && req.method === 'POST') {
    realtime?.dropAll();
    return sendEmpty(res, 204);
  }
  if (url.pathname === '/__note_updates/backdate' && req.method === 'POST') {
    const body = (await readJson(req)) as { note_id?: unknown; seconds?: unknown };
    const seconds = Number(body?.seconds);
    if (typeof body?.note_id !== 'string' || !Number.isFinite(seconds))
      throw new HttpError(400, { message: 'note_id and seconds are needed' });
    await ctx.pool.query(
      'update public.note_updates set created_at = created_at - make_interval(secs => $2) where note_id = $1::uuid',
      [body.note_id, seconds],
    );
    return sendEmpty(res, 204);
  }
  throw new HttpError(404, { message: 'Not found' });
}

function listen(server: Server, port: number): Promise<number> {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve((server.address() as AddressInfo).port));
  });
}

/** Starts a fresh database cluster with the migrations and the HTTP/WebSocket service on loopback. */
export async function startService(options: ServiceOptions = {}): Promise<RunningService> {
  const cluster: Cluster = await startCluster();
  const pool = openPool(cluster);
  const server = createServer();
  let realtime: Realtime | null = null;
  const stop = async () => {
    realtime?.close();
    const closed = new Promise<void>((resolve) => server.close(() => resolve()));
    server.closeAllConnections();
    await closed;
    await pool.end().catch(() => undefined);
    await cluster.stop();
  };
  try {
    await applySchema(pool);
    const keys = makeKeys(options.keys);
    const port = await listen(server, options.port ?? 0);
    const ctx: ServiceContext = {
      pool,
      keys,
      catalog: await loadCatalog(pool),
      endpoint: `http://127.0.0.1:${port}`,
      outbox: new Outbox(options.outboxFile ?? null),
      env: options.env ?? {},
      auth: options.auth ?? DEFAULT_AUTH_SETTINGS,
      limits: hostedLimits(),
    };
    server.on('request', (req, res) => {
      applyCors(res);
      dispatch(ctx, realtime, req, res).catch((error: unknown) => {
        const answer = error instanceof HttpError ? error : new HttpError(500, { message: 'Internal error' });
        if (!(error instanceof HttpError)) console.error('local cloud:', error);
        if (!res.headersSent) sendJson(res, answer.status, answer.body);
        else res.end();
      });
    });
    realtime = await Realtime.start(ctx, server, cluster, options.realtime);
    return {
      endpoint: ctx.endpoint,
      publishableKey: keys.publishableKey,
      secretKey: keys.secretKey,
      databasePid: cluster.pid,
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}
