import { createHash, randomBytes, randomUUID } from 'node:crypto';
import type pg from 'pg';
import type { ServiceContext } from '../context';
import { HttpError } from '../http';
import { signAccessToken } from '../keys';

export function sha256(text: string): Buffer {
  return createHash('sha256').update(text).digest();
}

export function randomToken(bytes = 32): string {
  return randomBytes(bytes).toString('hex');
}

export function authError(status: number, code: string, msg: string): HttpError {
  return new HttpError(status, { code, error_code: code, msg });
}

export interface UserRow {
  id: string;
  email: string;
  email_confirmed_at: Date | null;
  raw_user_meta_data: Record<string, unknown>;
  raw_app_meta_data: Record<string, unknown>;
  last_sign_in_at: Date | null;
  created_at: Date;
  updated_at: Date;
}

interface FactorRow {
  id: string;
  friendly_name: string | null;
  factor_type: string;
  status: string;
  created_at: Date;
  updated_at: Date;
}

export async function findUser(pool: pg.Pool, where: 'id' | 'email', value: string): Promise<UserRow | null> {
  const column = where === 'id' ? 'id = $1::uuid' : 'email = lower($1)';
  const { rows } = await pool.query<UserRow>(`select * from auth.users where ${column}`, [value]);
  return rows[0] ?? null;
}

export async function userJson(pool: pg.Pool, user: UserRow): Promise<Record<string, unknown>> {
  const factors = await pool.query<FactorRow>(
    'select id, friendly_name, factor_type, status, created_at, updated_at from auth.mfa_factors where user_id = $1 order by created_at',
    [user.id],
  );
  return {
    id: user.id,
    aud: 'authenticated',
    role: 'authenticated',
    email: user.email,
    email_confirmed_at: user.email_confirmed_at,
    confirmed_at: user.email_confirmed_at,
    phone: '',
    last_sign_in_at: user.last_sign_in_at,
    app_metadata: user.raw_app_meta_data,
    user_metadata: user.raw_user_meta_data,
    identities: [],
    created_at: user.created_at,
    updated_at: user.updated_at,
    is_anonymous: false,
    ...(factors.rows.length ? { factors: factors.rows } : {}),
  };
}

interface SessionRow {
  id: string;
  user_id: string;
  aal: string;
  amr: { method: string; timestamp: number }[];
}

async function issueTokens(ctx: ServiceContext, session: SessionRow): Promise<Record<string, unknown>> {
  const user = await findUser(ctx.pool, 'id', session.user_id);
  if (!user) throw authError(403, 'user_not_found', 'User not found');
  const refreshToken = randomToken(24);
  await ctx.pool.query('insert into auth.refresh_tokens (token_hash, session_id) values ($1, $2)', [
    sha256(refreshToken),
    session.id,
  ]);
  const claims = {
    iss: `${ctx.endpoint}/auth/v1`,
    aud: 'authenticated',
    sub: user.id,
    email: user.email,
    phone: '',
    app_metadata: user.raw_app_meta_data,
    user_metadata: user.raw_user_meta_data,
    role: 'authenticated',
    aal: session.aal,
    amr: session.amr,
    session_id: session.id,
    is_anonymous: false,
  };
  const lifetime = ctx.auth.accessTokenSeconds;
  const accessToken = await signAccessToken(ctx.keys, claims, lifetime);
  return {
    access_token: accessToken,
    token_type: 'bearer',
    expires_in: lifetime,
    expires_at: Math.floor(Date.now() / 1000) + lifetime,
    refresh_token: refreshToken,
    user: await userJson(ctx.pool, user),
  };
}

export async function startSession(
  ctx: ServiceContext,
  userId: string,
  method: string,
): Promise<Record<string, unknown>> {
  const session: SessionRow = {
    id: randomUUID(),
    user_id: userId,
    aal: 'aal1',
    amr: [{ method, timestamp: Math.floor(Date.now() / 1000) }],
  };
  await ctx.pool.query('insert into auth.sessions (id, user_id, aal, amr) values ($1, $2, $3, $4)', [
    session.id,
    userId,
    session.aal,
    JSON.stringify(session.amr),
  ]);
  await ctx.pool.query('update auth.users set last_sign_in_at = now() where id = $1', [userId]);
  return issueTokens(ctx, session);
}

/** Raises a session to aal2 after a verified second factor and issues new tokens. */
export async function elevateSession(ctx: ServiceContext, sessionId: string): Promise<Record<string, unknown>> {
  const { rows } = await ctx.pool.query<SessionRow>(
    `update auth.sessions set aal = 'aal2',
       amr = jsonb_build_array(jsonb_build_object('method', 'totp', 'timestamp', extract(epoch from now())::bigint)) || amr
     where id = $1 returning *`,
    [sessionId],
  );
  if (!rows[0]) throw authError(403, 'session_not_found', 'Session not found');
  return issueTokens(ctx, rows[0]);
}

/**
 * Rotates a refresh token: the old one is spent, the session goes on. A spent
 * token used again within the reuse interval refreshes the session once more
 * (two windows refreshing at the same moment); used later, it means the token
 * was stolen or replayed, and the whole session ends.
 */
export async function refreshSession(ctx: ServiceContext, refreshToken: string): Promise<Record<string, unknown>> {
  const hash = sha256(refreshToken);
  const { rows } = await ctx.pool.query<SessionRow & { spent_at: Date | null; reusable: boolean }>(
    `with token as (
       select t.session_id, t.revoked_at from auth.refresh_tokens t where t.token_hash = $1 for update),
     spend as (
       update auth.refresh_tokens t set revoked_at = now() from token
       where t.token_hash = $1 and token.revoked_at is null returning t.session_id)
     select s.*, token.revoked_at as spent_at,
            token.revoked_at > now() - make_interval(secs => $2) as reusable
     from token join auth.sessions s on s.id = token.session_id`,
    [hash, ctx.auth.refreshReuseSeconds],
  );
  const found = rows[0];
  if (!found) throw authError(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
  if (found.spent_at === null || found.reusable) return issueTokens(ctx, found);
  await ctx.pool.query('delete from auth.sessions where id = $1', [found.id]);
  throw authError(400, 'refresh_token_already_used', 'Invalid Refresh Token: Already Used');
}

/** Ends every session of the user but `keepSessionId` (after a password change, a second factor turned on). */
export async function endOtherSessions(
  ctx: ServiceContext,
  userId: string,
  keepSessionId: unknown,
  onlyAal1 = false,
): Promise<void> {
  await ctx.pool.query(
    `delete from auth.sessions where user_id = $1 and id is distinct from $2::uuid and (not $3 or aal = 'aal1')`,
    [userId, typeof keepSessionId === 'string' ? keepSessionId : null, onlyAal1],
  );
}

export async function sessionExists(pool: pg.Pool, sessionId: unknown): Promise<boolean> {
  if (typeof sessionId !== 'string') return false;
  const { rows } = await pool.query('select 1 from auth.sessions where id = $1::uuid', [sessionId]);
  return rows.length > 0;
}
