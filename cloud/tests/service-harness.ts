import { spawn, type ChildProcess } from 'node:child_process';
import { createHash, createHmac } from 'node:crypto';
import { resolve } from 'node:path';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import WebSocket from 'ws';

const ROOT = resolve(import.meta.dirname, '..', '..');

export interface LocalService {
  endpoint: string;
  publishableKey: string;
  secretKey: string;
  process: ChildProcess;
  stop(): Promise<void>;
}

function readBanner(child: ChildProcess): Promise<Record<string, string>> {
  return new Promise((resolvePromise, reject) => {
    let out = '';
    let err = '';
    const fields: Record<string, string> = {};
    child.stderr?.on('data', (chunk: Buffer) => {
      err += chunk.toString();
    });
    child.stdout?.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      for (const line of out.split('\n')) {
        const match = /^(endpoint|publishable key|secret key): (\S+)$/.exec(line);
        if (match) fields[match[1]] = match[2];
      }
      if (fields.endpoint && fields['publishable key'] && fields['secret key']) resolvePromise(fields);
    });
    child.once('exit', (code) => reject(new Error(`local service exited with ${code}: ${err}`)));
  });
}

/** Starts the service with its documented command (on a free port unless given one); stop() ends it by PID. */
export async function startLocalService(env: Record<string, string> = {}, port = 0): Promise<LocalService> {
  const child = spawn(process.execPath, ['--import', 'tsx', 'cloud/local/main.ts', '--port', String(port)], {
    cwd: ROOT,
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 20_000);
      await exited;
      clearTimeout(timer);
    }
  };
  try {
    const banner = await readBanner(child);
    return {
      endpoint: banner.endpoint,
      publishableKey: banner['publishable key'],
      secretKey: banner['secret key'],
      process: child,
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

/** A client of the service with the publishable key, or with the secret key as the service itself. */
export function client(service: LocalService, key = service.publishableKey): SupabaseClient {
  return createClient(service.endpoint, key, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket as never },
  });
}

interface OutboxMessage {
  to: string;
  kind: string;
  link: string;
}

export async function outbox(service: LocalService, to: string): Promise<OutboxMessage[]> {
  const answer = await fetch(`${service.endpoint}/__outbox?to=${encodeURIComponent(to)}`, {
    headers: { apikey: service.secretKey },
  });
  if (!answer.ok) throw new Error(`outbox answered ${answer.status}`);
  return (await answer.json()) as OutboxMessage[];
}

/** The link of the `count`-th mail of `kind` sent to `to` (the first by default), once it is in the outbox. */
export async function mailedLink(
  service: LocalService,
  to: string,
  kind: 'signup' | 'recovery',
  count = 1,
): Promise<string> {
  return eventually(async () => (await outbox(service, to)).filter((mail) => mail.kind === kind)[count - 1]?.link);
}

export const TEST_PASSWORD = 'correct horse 1';

/** A fresh address for `name`, unique within the run. */
export function newAddress(name: string): string {
  return `${name.toLowerCase().replace(/[^a-z0-9]+/g, '-')}-${Math.random().toString(36).slice(2, 8)}@example.test`;
}

/**
 * Signs up (mail links returning to `emailRedirectTo` when given) and, unless
 * told otherwise, confirms through the mailed link and signs in.
 */
export async function signedInUser(
  service: LocalService,
  name: string,
  options: { confirmed?: boolean; emailRedirectTo?: string } = {},
): Promise<{ sb: SupabaseClient; id: string; email: string }> {
  const sb = client(service);
  const email = newAddress(name);
  const signUp = await sb.auth.signUp({
    email,
    password: TEST_PASSWORD,
    options: { data: { display_name: name }, emailRedirectTo: options.emailRedirectTo },
  });
  if (signUp.error) throw signUp.error;
  if (options.confirmed === false) return { sb, id: signUp.data.user!.id, email };
  const confirm = await fetch(await mailedLink(service, email, 'signup'), { redirect: 'manual' });
  if (confirm.status !== 200 && confirm.status !== 303) throw new Error(`confirmation answered ${confirm.status}`);
  const signIn = await sb.auth.signInWithPassword({ email, password: TEST_PASSWORD });
  if (signIn.error) throw signIn.error;
  return { sb, id: signIn.data.user!.id, email };
}

const BASE32 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
const TOTP_STEP_MS = 30_000;

/** The TOTP code of a base32 secret for one 30-second step, computed independently of the service. */
export function totpCode(secret: string, step: number): string {
  let bits = '';
  for (const char of secret) bits += BASE32.indexOf(char).toString(2).padStart(5, '0');
  const key = Buffer.from((bits.match(/.{8}/g) ?? []).map((byte) => parseInt(byte, 2)));
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(step));
  const mac = createHmac('sha1', key).update(counter).digest();
  const offset = mac[19] & 15;
  return ((mac.readUInt32BE(offset) & 0x7fffffff) % 1_000_000).toString().padStart(6, '0');
}

/** The current 30-second TOTP step. */
export function totpStep(): number {
  return Math.floor(Date.now() / TOTP_STEP_MS);
}

/** The current TOTP code of a base32 secret, or one `offsetSteps` away. */
export function totpNow(secret: string, offsetSteps = 0): string {
  return totpCode(secret, totpStep() + offsetSteps);
}

/**
 * An authenticator app holding one secret. The service takes each step's
 * code once and allows one step of clock drift, so every code handed out is
 * for a step after the last one, waiting for the clock when all are used.
 */
export class Authenticator {
  private lastStep = 0;

  constructor(readonly secret: string) {}

  async nextCode(): Promise<string> {
    const step = Math.max(this.lastStep + 1, Math.floor(Date.now() / TOTP_STEP_MS));
    await eventually(() => (Math.floor(Date.now() / TOTP_STEP_MS) + 1 >= step ? true : undefined), 2 * TOTP_STEP_MS);
    this.lastStep = step;
    return totpCode(this.secret, step);
  }
}

/** Turns on two-factor sign-in for a signed-in client; the client's session reaches aal2. */
export async function enrollAuthenticator(
  sb: SupabaseClient,
  friendlyName = 'Phone',
): Promise<{ factorId: string; device: Authenticator }> {
  const enrolled = await sb.auth.mfa.enroll({ factorType: 'totp', friendlyName });
  if (enrolled.error) throw enrolled.error;
  if (enrolled.data.type !== 'totp') throw new Error('expected a TOTP factor');
  const device = new Authenticator(enrolled.data.totp.secret);
  const verified = await sb.auth.mfa.challengeAndVerify({ factorId: enrolled.data.id, code: await device.nextCode() });
  if (verified.error) throw verified.error;
  return { factorId: enrolled.data.id, device };
}

export function pkceChallenge(verifier: string): string {
  return createHash('sha256').update(verifier).digest('base64url');
}

/** Resolves with the first value `probe` yields, polling until the deadline. */
export async function eventually<T>(probe: () => T | undefined | Promise<T | undefined>, ms = 20_000): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error('timed out waiting');
    await new Promise((done) => setTimeout(done, 50));
  }
}
