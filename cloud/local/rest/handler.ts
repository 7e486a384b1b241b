import type { IncomingMessage, ServerResponse } from 'node:http';
import type { ServiceContext } from '../context';
import { asCaller, type Claims } from '../db';
import { HttpError, readJson, sendEmpty, sendJson, sendJsonText } from '../http';
import { restError } from './errors';
import { rpcStatement } from './rpc';
import {
  deleteStatement,
  insertStatement,
  preferences,
  readStatement,
  singleObject,
  updateStatement,
  type TableStatement,
} from './tables';

function wantsObject(req: IncomingMessage): boolean {
  return String(req.headers.accept ?? '').includes('application/vnd.pgrst.object+json');
}

async function tableStatement(
  ctx: ServiceContext,
  req: IncomingMessage,
  url: URL,
  name: string,
  role: string,
): Promise<TableStatement> {
  const prefs = preferences(req);
  switch (req.method) {
    case 'GET':
    case 'HEAD':
      return readStatement(ctx.catalog, role, name, url);
    case 'POST':
      return insertStatement(ctx.catalog, role, name, url, await readJson(req), prefs);
    case 'PATCH':
      return updateStatement(ctx.catalog, role, name, url, await readJson(req), prefs);
    case 'DELETE':
      return deleteStatement(ctx.catalog, role, name, url, prefs);
    default:
      throw new HttpError(405, { message: 'Method not allowed' });
  }
}

async function answerTable(
  ctx: ServiceContext,
  req: IncomingMessage,
  res: ServerResponse,
  url: URL,
  name: string,
  claims: Claims,
) {
  const statement = await tableStatement(ctx, req, url, name, claims.role);
  const rows = await asCaller(ctx.pool, claims, async (client) => {
    const result = await client.query<{ body: string }>(statement.sql, statement.params);
    return JSON.parse(result.rows[0].body) as unknown[];
  });
  if (!statement.returnRows) return sendEmpty(res, statement.status);
  const body = wantsObject(req) ? singleObject(rows) : rows;
  const range = rows.length ? `0-${rows.length - 1}/*` : '*/*';
  sendJson(res, statement.status, body, { 'Content-Range': range });
}

async function answerRpc(
  ctx: ServiceContext,
  req: IncomingMessage,
  res: ServerResponse,
  url: URL,
  name: string,
  claims: Claims,
) {
  const args = req.method === 'GET' ? Object.fromEntries(url.searchParams) : await readJson(req);
  if (args === null || typeof args !== 'object' || Array.isArray(args))
    throw new HttpError(400, { message: 'Arguments must be an object' });
  const statement = rpcStatement(ctx.catalog, name, args as Record<string, unknown>);
  const text = await asCaller(
    ctx.pool,
    claims,
    async (client) =>
      (await client.query<{ body: string | null }>(statement.sql, statement.params)).rows[0]?.body ?? 'null',
  );
  if (statement.returnsVoid) return sendEmpty(res, 204);
  if (statement.returnsSet && wantsObject(req)) return sendJson(res, 200, singleObject(JSON.parse(text) as unknown[]));
  sendJsonText(res, 200, text);
}

/** /rest/v1/<table> and /rest/v1/rpc/<function>, run as the caller. */
export async function handleRest(
  ctx: ServiceContext,
  req: IncomingMessage,
  res: ServerResponse,
  url: URL,
  claims: Claims,
) {
  const path = url.pathname.slice('/rest/v1/'.length);
  try {
    const rpc = /^rpc\/([^/]+)$/.exec(path);
    if (rpc) return await answerRpc(ctx, req, res, url, decodeURIComponent(rpc[1]), claims);
    if (/^[A-Za-z_][A-Za-z0-9_]*$/.test(path)) return await answerTable(ctx, req, res, url, path, claims);
    throw new HttpError(404, {
      code: 'PGRST125',
      message: 'Invalid path specified in request URL',
      details: null,
      hint: null,
    });
  } catch (error) {
    const answer = restError(error, claims.role === 'anon');
    sendJson(res, answer.status, answer.body);
  }
}
