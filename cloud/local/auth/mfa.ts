import { randomUUID } from 'node:crypto';
import QRCode from 'qrcode';
import type { ServiceContext } from '../context';
import type { Claims } from '../db';
import { authError, elevateSession, endOtherSessions } from './sessions';
import { matchTotp, newTotpSecret } from './totp';

const CHALLENGE_SECONDS = 300;

type Body = Record<string, unknown>;

export async function enrollFactor(ctx: ServiceContext, claims: Claims, body: Body) {
  if (body.factor_type !== 'totp')
    throw authError(422, 'mfa_factor_type_unsupported', 'Only TOTP factors are supported');
  const friendlyName = typeof body.friendly_name === 'string' && body.friendly_name ? body.friendly_name : null;
  const issuer = typeof body.issuer === 'string' && body.issuer ? body.issuer : 'Tavrel';
  // Once a factor guards the account, only a session that passed it may add
  // another: a password alone must not be able to take the account over.
  const verified = await ctx.pool.query("select 1 from auth.mfa_factors where user_id = $1 and status = 'verified'", [
    claims.sub,
  ]);
  if (verified.rows.length && claims.aal !== 'aal2')
    throw authError(403, 'insufficient_aal', 'AAL2 required to enroll a new factor');
  const id = randomUUID();
  const secret = newTotpSecret();
  // Abandoned enrolments are dropped so they never pile up.
  await ctx.pool.query("delete from auth.mfa_factors where user_id = $1 and status = 'unverified'", [claims.sub]);
  if (friendlyName) {
    const taken = await ctx.pool.query('select 1 from auth.mfa_factors where user_id = $1 and friendly_name = $2', [
      claims.sub,
      friendlyName,
    ]);
    if (taken.rows.length)
      throw authError(
        422,
        'mfa_factor_name_conflict',
        `A factor with the friendly name "${friendlyName}" for this user already exists`,
      );
  }
  await ctx.pool.query('insert into auth.mfa_factors (id, user_id, friendly_name, secret) values ($1, $2, $3, $4)', [
    id,
    claims.sub,
    friendlyName,
    secret,
  ]);
  const uri = `otpauth://totp/${encodeURIComponent(issuer)}:${encodeURIComponent(String(claims.email ?? ''))}?secret=${secret}&issuer=${encodeURIComponent(issuer)}`;
  const qrCode = await QRCode.toString(uri, { type: 'svg', margin: 1 });
  return { id, type: 'totp', friendly_name: friendlyName, totp: { qr_code: qrCode, secret, uri } };
}

async function ownFactor(ctx: ServiceContext, claims: Claims, factorId: string) {
  const { rows } = await ctx.pool.query<{ id: string; secret: string; status: string; last_step: number }>(
    'select id, secret, status, last_step from auth.mfa_factors where id = $1::uuid and user_id = $2',
    [factorId, claims.sub],
  );
  if (!rows[0]) throw authError(404, 'mfa_factor_not_found', 'Factor not found');
  return rows[0];
}

export async function challengeFactor(ctx: ServiceContext, claims: Claims, factorId: string) {
  await ownFactor(ctx, claims, factorId);
  const id = randomUUID();
  await ctx.pool.query('insert into auth.mfa_challenges (id, factor_id) values ($1, $2)', [id, factorId]);
  return { id, type: 'totp', expires_at: Math.floor(Date.now() / 1000) + CHALLENGE_SECONDS };
}

export async function verifyFactor(ctx: ServiceContext, claims: Claims, factorId: string, body: Body) {
  const factor = await ownFactor(ctx, claims, factorId);
  ctx.limits.factorVerify.take(factorId);
  const challenge = await ctx.pool.query(
    `update auth.mfa_challenges set verified_at = now()
     where id = $1::uuid and factor_id = $2 and verified_at is null and created_at > now() - make_interval(secs => $3) returning id`,
    [String(body.challenge_id ?? ''), factorId, CHALLENGE_SECONDS],
  );
  if (!challenge.rows.length) throw authError(422, 'mfa_challenge_expired', 'Challenge not found or expired');
  const step = matchTotp(factor.secret, String(body.code ?? ''), Number(factor.last_step));
  if (step === null) throw authError(422, 'mfa_verification_failed', 'Invalid TOTP code entered');
  await ctx.pool.query(
    "update auth.mfa_factors set status = 'verified', last_step = $2, updated_at = now() where id = $1",
    [factorId, step],
  );
  const elevated = await elevateSession(ctx, String(claims.session_id));
  // Sessions that never passed a second factor end once the account has one.
  await endOtherSessions(ctx, String(claims.sub), claims.session_id, true);
  return elevated;
}

export async function unenrollFactor(ctx: ServiceContext, claims: Claims, factorId: string) {
  const factor = await ownFactor(ctx, claims, factorId);
  if (factor.status === 'verified' && claims.aal !== 'aal2') {
    throw authError(401, 'insufficient_aal', 'AAL2 required to unenroll verified factor');
  }
  await ctx.pool.query('delete from auth.mfa_factors where id = $1', [factorId]);
  return { id: factorId };
}
