import { randomBytes, timingSafeEqual } from 'node:crypto';
import { jwtVerify, SignJWT } from 'jose';
import type { Claims } from './db';

export interface ServiceKeys {
  publishableKey: string;
  secretKey: string;
  jwtSecret: Uint8Array;
}

function urlSafeRandom(length: number): string {
  return randomBytes(length).toString('base64url').slice(0, length);
}

/**
 * Keys of one run. The signing secret comes from TAVREL_LOCAL_JWT_SECRET or is
 * random per run: there is no built-in secret.
 */
export function makeKeys(jwtSecret = process.env.TAVREL_LOCAL_JWT_SECRET): ServiceKeys {
  if (jwtSecret !== undefined && jwtSecret.length < 32) throw new Error('TAVREL_LOCAL_JWT_SECRET must have at least 32 characters');
  return {
    publishableKey: `sb_publishable_${urlSafeRandom(31)}`,
    secretKey: `sb_secret_${urlSafeRandom(31)}`,
    jwtSecret: new TextEncoder().encode(jwtSecret ?? urlSafeRandom(48)),
  };
}

export function sameText(a: string, b: string): boolean {
  const left = Buffer.from(a);
  const right = Buffer.from(b);
  return left.length === right.length && timingSafeEqual(left, right);
}

export async function signAccessToken(keys: ServiceKeys, claims: Record<string, unknown>, lifetimeSeconds: number): Promise<string> {
  return new SignJWT(claims)
    .setProtectedHeader({ alg: 'HS256', typ: 'JWT' })
    .setIssuedAt()
    .setExpirationTime(Math.floor(Date.now() / 1000) + lifetimeSeconds)
    .sign(keys.jwtSecret);
}

/** Claims of a bearer value: a key of this run or an access token it signed. */
export async function claimsFor(keys: ServiceKeys, bearer: string | null): Promise<Claims | null> {
  if (bearer === null || sameText(bearer, keys.publishableKey)) return { role: 'anon' };
  if (sameText(bearer, keys.secretKey)) return { role: 'service_role' };
  try {
    const { payload } = await jwtVerify(bearer, keys.jwtSecret, { algorithms: ['HS256'] });
    if (payload.role !== 'authenticated' || typeof payload.sub !== 'string') return null;
    return payload as Claims;
  } catch {
    return null;
  }
}
