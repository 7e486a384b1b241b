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

export interface KeySettings {
  jwtSecret?: string;
  publishableKey?: string;
  secretKey?: string;
}

function checked(value: string | undefined, pattern: RegExp, name: string): string | undefined {
  if (value !== undefined && !pattern.test(value)) throw new Error(`${name} does not have the expected form`);
  return value;
}

/**
 * Keys of one run, random unless given (so that a web build can keep using
 * them across restarts). There is no built-in secret.
 */
export function makeKeys(settings: KeySettings = {}): ServiceKeys {
  const jwtSecret = checked(settings.jwtSecret, /^.{32,}$/, 'The JWT secret (at least 32 characters)');
  return {
    publishableKey:
      checked(settings.publishableKey, /^sb_publishable_[A-Za-z0-9_-]{31}$/, 'The publishable key') ??
      `sb_publishable_${urlSafeRandom(31)}`,
    secretKey:
      checked(settings.secretKey, /^sb_secret_[A-Za-z0-9_-]{31}$/, 'The secret key') ??
      `sb_secret_${urlSafeRandom(31)}`,
    jwtSecret: new TextEncoder().encode(jwtSecret ?? urlSafeRandom(48)),
  };
}

export function sameText(a: string, b: string): boolean {
  const left = Buffer.from(a);
  const right = Buffer.from(b);
  return left.length === right.length && timingSafeEqual(left, right);
}

export async function signAccessToken(
  keys: ServiceKeys,
  claims: Record<string, unknown>,
  lifetimeSeconds: number,
): Promise<string> {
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
