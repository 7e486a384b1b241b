import type { IncomingMessage, ServerResponse } from 'node:http';
import type { ServiceContext } from '../context';
import type { Claims } from '../db';
import { bearerToken, HttpError, readJson, sendEmpty, sendJson } from '../http';
import { claimsFor } from '../keys';
import { passwordGrant, pkceGrant, recover, resend, signOut, signUp, updateUser, verifyLink } from './accounts';
import { challengeFactor, enrollFactor, unenrollFactor, verifyFactor } from './mfa';
import { authError, findUser, refreshSession, sessionExists, userJson } from './sessions';

type Body = Record<string, unknown>;

async function body(req: IncomingMessage): Promise<Body> {
  const value = await readJson(req);
  if (value === null || typeof value !== 'object' || Array.isArray(value))
    throw authError(400, 'bad_json', 'Invalid JSON body');
  return value as Body;
}

async function signedIn(ctx: ServiceContext, req: IncomingMessage): Promise<Claims> {
  const claims = await claimsFor(ctx.keys, bearerToken(req));
  if (!claims || claims.role !== 'authenticated')
    throw authError(401, 'no_authorization', 'This endpoint requires a valid Bearer token');
  if (!(await sessionExists(ctx.pool, claims.session_id)))
    throw authError(403, 'session_not_found', 'Session from session_id claim in JWT does not exist');
  return claims;
}

async function tokenGrant(ctx: ServiceContext, req: IncomingMessage, url: URL) {
  const grant = url.searchParams.get('grant_type');
  const values = await body(req);
  if (grant === 'password') return passwordGrant(ctx, values);
  if (grant === 'refresh_token') return refreshSession(ctx, String(values.refresh_token ?? ''));
  if (grant === 'pkce') return pkceGrant(ctx, values);
  throw authError(400, 'unsupported_grant_type', 'Unsupported grant type');
}

async function factorRoute(ctx: ServiceContext, req: IncomingMessage, path: string) {
  const claims = await signedIn(ctx, req);
  if (path === 'factors' && req.method === 'POST') return enrollFactor(ctx, claims, await body(req));
  const match = /^factors\/([0-9a-fA-F-]{36})(?:\/(challenge|verify))?$/.exec(path);
  if (!match) return null;
  const [, factorId, action] = match;
  if (!action && req.method === 'DELETE') return unenrollFactor(ctx, claims, factorId);
  if (action === 'challenge' && req.method === 'POST') return challengeFactor(ctx, claims, factorId);
  if (action === 'verify' && req.method === 'POST') return verifyFactor(ctx, claims, factorId, await body(req));
  return null;
}

async function route(
  ctx: ServiceContext,
  req: IncomingMessage,
  res: ServerResponse,
  url: URL,
  path: string,
): Promise<unknown> {
  const redirectTo = url.searchParams.get('redirect_to');
  const key = `${req.method} ${path}`;
  switch (key) {
    case 'POST signup':
      return signUp(ctx, await body(req), redirectTo);
    case 'POST token':
      return tokenGrant(ctx, req, url);
    case 'POST resend':
      return resend(ctx, await body(req), redirectTo);
    case 'POST recover':
      return recover(ctx, await body(req), redirectTo);
    case 'GET settings':
      return { external: { email: true }, disable_signup: false, mailer_autoconfirm: false };
    case 'GET health':
      return { name: 'GoTrue', description: 'Tavrel local auth' };
    case 'GET verify': {
      const { location, message } = await verifyLink(ctx, url);
      if (location) sendEmpty(res, 303, { Location: location });
      else sendJson(res, 200, { msg: message });
      return undefined;
    }
    case 'GET user': {
      const claims = await signedIn(ctx, req);
      const user = await findUser(ctx.pool, 'id', String(claims.sub));
      if (!user) throw authError(403, 'user_not_found', 'User from sub claim in JWT does not exist');
      return userJson(ctx.pool, user);
    }
    case 'PUT user':
      return updateUser(ctx, await signedIn(ctx, req), await body(req));
    case 'POST logout': {
      await signOut(ctx, await signedIn(ctx, req), url.searchParams.get('scope') ?? 'global');
      sendEmpty(res, 204);
      return undefined;
    }
  }
  if (path.startsWith('factors')) {
    const answer = await factorRoute(ctx, req, path);
    if (answer !== null) return answer;
  }
  throw new HttpError(404, { code: 'not_found', msg: 'Not found' });
}

/** The accounts API under /auth/v1. */
export async function handleAuth(
  ctx: ServiceContext,
  req: IncomingMessage,
  res: ServerResponse,
  url: URL,
): Promise<void> {
  const headers = { 'X-Supabase-Api-Version': '2024-01-01' };
  try {
    const answer = await route(ctx, req, res, url, url.pathname.slice('/auth/v1/'.length));
    if (answer !== undefined && !res.headersSent) sendJson(res, 200, answer, headers);
  } catch (error) {
    if (error instanceof HttpError) return sendJson(res, error.status, error.body, headers);
    const code = (error as { code?: string }).code;
    if (code === '22P02') return sendJson(res, 400, { code: 'validation_failed', msg: 'Invalid identifier' }, headers);
    throw error;
  }
}
