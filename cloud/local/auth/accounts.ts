import { createHash, randomUUID } from 'node:crypto';
import type { ServiceContext } from '../context';
import type { Claims } from '../db';
import { authError, endOtherSessions, findUser, randomToken, sha256, startSession, userJson } from './sessions';

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const MIN_PASSWORD = 8;
const TOKEN_LIFETIME_MINUTES: Record<string, number> = { signup: 24 * 60, recovery: 60, pkce: 10 };

type Body = Record<string, unknown>;

function text(body: Body, name: string): string {
  const value = body[name];
  return typeof value === 'string' ? value : '';
}

const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);

/**
 * Mail links lead only to loopback pages or to the origins listed in
 * TAVREL_LOCAL_REDIRECT_ORIGINS (comma-separated), so a link can never hand a
 * session to a foreign site; anything else is dropped.
 */
export function safeRedirect(value: string | null, allowedOrigins: string[] = []): string | null {
  if (!value) return null;
  try {
    const url = new URL(value);
    if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
    return LOOPBACK_HOSTS.has(url.hostname) || allowedOrigins.includes(url.origin) ? url.toString() : null;
  } catch {
    return null;
  }
}

function redirectFor(ctx: ServiceContext, value: string | null): string | null {
  const origins = (ctx.env.TAVREL_LOCAL_REDIRECT_ORIGINS ?? '')
    .split(',')
    .map((origin) => origin.trim())
    .filter(Boolean);
  return safeRedirect(value, origins);
}

/** What a confirmation link sets when it is opened: the password and user data of the sign-up that sent it. */
interface SignUpChoice {
  passwordHash: string;
  userMeta: Record<string, unknown>;
}

async function mailLink(
  ctx: ServiceContext,
  userId: string,
  email: string,
  kind: 'signup' | 'recovery',
  body: Body,
  redirectTo: string | null,
  choice: SignUpChoice | null = null,
) {
  const token = randomToken();
  const challenge = text(body, 'code_challenge') || null;
  await ctx.pool.query(
    `insert into auth.one_time_tokens (token_hash, user_id, kind, code_challenge, redirect_to, password_hash, user_meta)
     values ($1, $2, $3, $4, $5, $6, $7)`,
    [
      sha256(token),
      userId,
      kind,
      challenge,
      redirectTo,
      choice?.passwordHash ?? null,
      choice ? JSON.stringify(choice.userMeta) : null,
    ],
  );
  const link = new URL(`${ctx.endpoint}/auth/v1/verify`);
  link.searchParams.set('token', token);
  link.searchParams.set('type', kind);
  if (redirectTo) link.searchParams.set('redirect_to', redirectTo);
  ctx.outbox.send({
    to: email,
    kind,
    link: link.toString(),
    subject: kind === 'signup' ? 'Confirm your signup' : 'Reset your password',
  });
}

/** A password hash made in the database, as the account's own would be. */
async function hashPassword(ctx: ServiceContext, password: string): Promise<string> {
  const { rows } = await ctx.pool.query<{ hash: string }>(
    "select extensions.crypt($1, extensions.gen_salt('bf', 10)) as hash",
    [password],
  );
  return rows[0].hash;
}

export async function signUp(ctx: ServiceContext, body: Body, redirectTo: string | null) {
  const email = text(body, 'email').trim().toLowerCase();
  const password = text(body, 'password');
  if (!EMAIL.test(email)) throw authError(400, 'validation_failed', 'Unable to validate email address: invalid format');
  if (password.length < MIN_PASSWORD) {
    throw authError(422, 'weak_password', `Password should be at least ${MIN_PASSWORD} characters.`);
  }
  const data =
    body.data && typeof body.data === 'object' && !Array.isArray(body.data)
      ? (body.data as Record<string, unknown>)
      : {};
  const choice: SignUpChoice = { passwordHash: await hashPassword(ctx, password), userMeta: data };
  const id = randomUUID();
  const inserted = await ctx.pool.query(
    `insert into auth.users (id, email, encrypted_password, raw_user_meta_data)
     values ($1, $2, $3, $4) on conflict (email) do nothing returning id`,
    [id, email, choice.passwordHash, JSON.stringify(data)],
  );
  // Same answer as for a new address, so sign-up does not reveal accounts.
  const decoy = {
    id: randomUUID(),
    aud: 'authenticated',
    role: 'authenticated',
    email,
    identities: [],
    user_metadata: data,
  };
  if (!inserted.rows.length) {
    // An address nobody has confirmed yet gets a fresh link for this sign-up;
    // the earlier sign-up's password and data stay with its own link only.
    const existing = await findUser(ctx.pool, 'email', email);
    if (existing && !existing.email_confirmed_at) {
      await mailLink(ctx, existing.id, email, 'signup', body, redirectFor(ctx, redirectTo), choice);
    }
    return decoy;
  }
  await mailLink(ctx, id, email, 'signup', body, redirectFor(ctx, redirectTo), choice);
  return userJson(ctx.pool, (await findUser(ctx.pool, 'id', id))!);
}

export async function resend(ctx: ServiceContext, body: Body, redirectTo: string | null) {
  const user = await findUser(ctx.pool, 'email', text(body, 'email').trim());
  if (user && !user.email_confirmed_at && text(body, 'type') === 'signup') {
    // The new link sets what the latest sign-up chose.
    const { rows } = await ctx.pool.query<{ password_hash: string; user_meta: Record<string, unknown> }>(
      `select password_hash, user_meta from auth.one_time_tokens
       where user_id = $1 and kind = 'signup' and password_hash is not null order by created_at desc limit 1`,
      [user.id],
    );
    const latest = rows[0] ? { passwordHash: rows[0].password_hash, userMeta: rows[0].user_meta } : null;
    await mailLink(ctx, user.id, user.email, 'signup', body, redirectFor(ctx, redirectTo), latest);
  }
  return {};
}

export async function recover(ctx: ServiceContext, body: Body, redirectTo: string | null) {
  const user = await findUser(ctx.pool, 'email', text(body, 'email').trim());
  if (user) await mailLink(ctx, user.id, user.email, 'recovery', body, redirectFor(ctx, redirectTo));
  return {};
}

interface SpentToken {
  user_id: string;
  kind: string;
  code_challenge: string | null;
  redirect_to: string | null;
  password_hash: string | null;
  user_meta: Record<string, unknown> | null;
}

async function spendToken(ctx: ServiceContext, token: string, kinds: string[]): Promise<SpentToken | null> {
  const { rows } = await ctx.pool.query<SpentToken & { created_at: Date }>(
    'delete from auth.one_time_tokens where token_hash = $1 and kind = any($2) returning *',
    [sha256(token), kinds],
  );
  const row = rows[0];
  if (!row) return null;
  const ageMinutes = (Date.now() - row.created_at.getTime()) / 60_000;
  return ageMinutes <= TOKEN_LIFETIME_MINUTES[row.kind] ? row : null;
}

function withParams(base: string, params: Record<string, string>, inFragment: boolean): string {
  const url = new URL(base);
  const encoded = new URLSearchParams(params).toString();
  if (inFragment) url.hash = encoded;
  else for (const [name, value] of Object.entries(params)) url.searchParams.set(name, value);
  return url.toString();
}

/**
 * Marks the address confirmed. A first confirmation from a sign-up link also
 * sets that sign-up's password and display name, and voids the other pending
 * sign-up links, so a stranger who signed up with this address first keeps
 * no way in.
 */
async function confirmAddress(ctx: ServiceContext, spent: SpentToken): Promise<void> {
  const client = await ctx.pool.connect();
  try {
    await client.query('begin');
    const { rows } = await client.query<{ id: string }>(
      `update auth.users set email_confirmed_at = now(), updated_at = now(),
         encrypted_password = coalesce($2, encrypted_password), raw_user_meta_data = coalesce($3, raw_user_meta_data)
       where id = $1 and email_confirmed_at is null returning id`,
      [
        spent.user_id,
        spent.kind === 'signup' ? spent.password_hash : null,
        spent.kind === 'signup' ? spent.user_meta : null,
      ],
    );
    if (rows.length) {
      await client.query("delete from auth.one_time_tokens where user_id = $1 and kind = 'signup'", [spent.user_id]);
      if (spent.kind === 'signup' && spent.user_meta) {
        await client.query(
          "update public.profiles set display_name = left(nullif(trim($2::jsonb ->> 'display_name'), ''), 64) where id = $1",
          [spent.user_id, JSON.stringify(spent.user_meta)],
        );
      }
    }
    await client.query('commit');
  } catch (error) {
    await client.query('rollback').catch(() => undefined);
    throw error;
  } finally {
    client.release();
  }
}

/** GET /verify from a mail link: confirms, then signs in through the redirect. */
export async function verifyLink(ctx: ServiceContext, url: URL): Promise<{ location: string | null; message: string }> {
  const spent = await spendToken(ctx, url.searchParams.get('token') ?? '', ['signup', 'recovery']);
  const fallback = redirectFor(ctx, url.searchParams.get('redirect_to'));
  if (!spent) {
    const error = {
      error: 'access_denied',
      error_code: 'otp_expired',
      error_description: 'Email link is invalid or has expired',
    };
    return { location: fallback && withParams(fallback, error, true), message: error.error_description };
  }
  await confirmAddress(ctx, spent);
  const target = spent.redirect_to ?? fallback;
  if (!target) return { location: null, message: 'Your email address is confirmed. You can sign in now.' };
  if (spent.code_challenge) {
    const code = randomUUID();
    await ctx.pool.query(
      'insert into auth.one_time_tokens (token_hash, user_id, kind, code_challenge) values ($1, $2, $3, $4)',
      [sha256(code), spent.user_id, 'pkce', spent.code_challenge],
    );
    return { location: withParams(target, { code }, false), message: '' };
  }
  const session = await startSession(ctx, spent.user_id, spent.kind === 'signup' ? 'otp' : 'recovery');
  return {
    location: withParams(
      target,
      {
        access_token: String(session.access_token),
        expires_at: String(session.expires_at),
        expires_in: String(session.expires_in),
        refresh_token: String(session.refresh_token),
        token_type: 'bearer',
        type: spent.kind,
      },
      true,
    ),
    message: '',
  };
}

const dummyHashes = new WeakMap<ServiceContext, Promise<string>>();

/**
 * Checks a password in one statement that always runs the hash: an unknown
 * address is compared against a dummy hash of the same cost, so the answer
 * takes as long as for a real account and tells nothing about who has one.
 */
async function checkPassword(ctx: ServiceContext, email: string, password: string): Promise<boolean> {
  let dummyHash = dummyHashes.get(ctx);
  if (!dummyHash) dummyHashes.set(ctx, (dummyHash = hashPassword(ctx, randomToken(16))));
  const { rows } = await ctx.pool.query<{ ok: boolean }>(
    `select coalesce(u.encrypted_password, $3) = extensions.crypt($2, coalesce(u.encrypted_password, $3)) and u.id is not null as ok
     from (select 1) one left join auth.users u on u.email = lower($1)`,
    [email, password, await dummyHash],
  );
  return rows[0].ok;
}

export async function passwordGrant(ctx: ServiceContext, body: Body) {
  const email = text(body, 'email').trim().toLowerCase();
  const password = text(body, 'password');
  ctx.limits.signIn.take(email);
  const matches = await checkPassword(ctx, email, password);
  const user = await findUser(ctx.pool, 'email', email);
  if (!user || !matches) throw authError(400, 'invalid_credentials', 'Invalid login credentials');
  if (!user.email_confirmed_at) throw authError(400, 'email_not_confirmed', 'Email not confirmed');
  return startSession(ctx, user.id, 'password');
}

export async function pkceGrant(ctx: ServiceContext, body: Body) {
  const spent = await spendToken(ctx, text(body, 'auth_code'), ['pkce']);
  const verifier = text(body, 'code_verifier');
  const challenge = createHash('sha256').update(verifier).digest('base64url');
  if (!spent || !verifier || spent.code_challenge !== challenge) {
    throw authError(400, 'flow_state_not_found', 'invalid flow state, no valid flow state found');
  }
  return startSession(ctx, spent.user_id, 'otp');
}

export async function updateUser(ctx: ServiceContext, claims: Claims, body: Body) {
  const userId = String(claims.sub);
  const factors = await ctx.pool.query("select 1 from auth.mfa_factors where user_id = $1 and status = 'verified'", [
    userId,
  ]);
  if (factors.rows.length && claims.aal !== 'aal2') {
    throw authError(401, 'insufficient_aal', 'AAL2 session is required to update this user');
  }
  if (typeof body.email === 'string')
    throw authError(422, 'email_change_unsupported', 'Changing the email address is not supported here');
  if (typeof body.password === 'string') {
    if (body.password.length < MIN_PASSWORD)
      throw authError(422, 'weak_password', `Password should be at least ${MIN_PASSWORD} characters.`);
    await ctx.pool.query('update auth.users set encrypted_password = $2, updated_at = now() where id = $1', [
      userId,
      await hashPassword(ctx, body.password),
    ]);
    // A new password ends every other session, as a recovery's new password does.
    await endOtherSessions(ctx, userId, claims.session_id);
  }
  if (body.data && typeof body.data === 'object' && !Array.isArray(body.data)) {
    await ctx.pool.query(
      'update auth.users set raw_user_meta_data = raw_user_meta_data || $2::jsonb, updated_at = now() where id = $1',
      [userId, JSON.stringify(body.data)],
    );
  }
  return userJson(ctx.pool, (await findUser(ctx.pool, 'id', userId))!);
}

export async function signOut(ctx: ServiceContext, claims: Claims, scope: string) {
  if (scope === 'global') await ctx.pool.query('delete from auth.sessions where user_id = $1', [claims.sub]);
  else if (scope === 'others')
    await ctx.pool.query('delete from auth.sessions where user_id = $1 and id <> $2', [claims.sub, claims.session_id]);
  else await ctx.pool.query('delete from auth.sessions where id = $1', [claims.session_id]);
}
