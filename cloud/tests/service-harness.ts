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
    child.stderr?.on('data', (chunk: Buffer) => { err += chunk.toString(); });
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

/** Starts the service with its documented command on a free port; stop() ends it by PID. */
export async function startLocalService(env: Record<string, string> = {}): Promise<LocalService> {
  const child = spawn(process.execPath, ['--import', 'tsx', 'cloud/local/main.ts', '--port', '0'], {
    cwd: ROOT, env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'],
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
    return { endpoint: banner.endpoint, publishableKey: banner['publishable key'], secretKey: banner['secret key'], process: child, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

export function client(service: LocalService): SupabaseClient {
  return createClient(service.endpoint, service.publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket as never },
  });
}

interface OutboxMessage { to: string; kind: string; link: string }

export async function outbox(service: LocalService, to: string): Promise<OutboxMessage[]> {
  const answer = await fetch(`${service.endpoint}/__outbox?to=${encodeURIComponent(to)}`, { headers: { apikey: service.secretKey } });
  if (!answer.ok) throw new Error(`outbox answered ${answer.status}`);
  return (await answer.json()) as OutboxMessage[];
}

/** Signs up, confirms through the mailed link and signs in. */
export async function signedInUser(service: LocalService, name: string): Promise<{ sb: SupabaseClient; id: string; email: string }> {
  const sb = client(service);
  const email = `${name}-${Math.random().toString(36).slice(2, 8)}@example.test`;
  const signUp = await sb.auth.signUp({ email, password: 'correct horse 1', options: { data: { display_name: name } } });
  if (signUp.error) throw signUp.error;
  const [mail] = await outbox(service, email);
  const confirm = await fetch(mail.link, { redirect: 'manual' });
  if (confirm.status !== 200 && confirm.status !== 303) throw new Error(`confirmation answered ${confirm.status}`);
  const signIn = await sb.auth.signInWithPassword({ email, password: 'correct horse 1' });
  if (signIn.error) throw signIn.error;
  return { sb, id: signIn.data.user!.id, email };
}

const BASE32 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';

/** The current TOTP code of a base32 secret, computed independently of the service. */
export function totpNow(secret: string, offsetSteps = 0): string {
  let bits = '';
  for (const char of secret) bits += BASE32.indexOf(char).toString(2).padStart(5, '0');
  const key = Buffer.from((bits.match(/.{8}/g) ?? []).map((byte) => parseInt(byte, 2)));
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(Date.now() / 30_000) + offsetSteps));
  const mac = createHmac('sha1', key).update(counter).digest();
  const offset = mac[19] & 15;
  return ((mac.readUInt32BE(offset) & 0x7fffffff) % 1_000_000).toString().padStart(6, '0');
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
