import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { accountsConfigured, CONFIG, type ClientConfig } from './config';

let client: SupabaseClient | null = null;

/**
 * Whether this build carries the cloud settings at all. Read from the build
 * settings as written, so that a build without accounts leaves the cloud
 * client library out of its scripts. Written with `!!`, which the bundler
 * folds when it decides what code is reachable (`Boolean(...)` it does not):
 * otherwise the client's packages stay in, their load-time code with them.
 */
const ACCOUNTS_BUILT = !!import.meta.env.TAVREL_CLOUD_URL && !!import.meta.env.TAVREL_CLOUD_KEY;

/**
 * The page's cloud client, or null in a build without accounts. Sign-in uses
 * the PKCE flow; the session persists, refreshes itself and is picked up from
 * the address when a confirmation link returns to the site.
 */
export function cloudClient(config: ClientConfig = CONFIG): SupabaseClient | null {
  if (!ACCOUNTS_BUILT || !accountsConfigured(config)) return null;
  client ??= createClient(config.cloudUrl, config.cloudKey, {
    auth: {
      flowType: 'pkce',
      persistSession: true,
      autoRefreshToken: true,
      detectSessionInUrl: true,
      storageKey: authStorageKey(config.cloudUrl),
    },
  });
  return client;
}

/** Where the client keeps the session: the library's default name, so that stored sessions stay valid. */
export function authStorageKey(cloudUrl: string): string {
  return `sb-${new URL(cloudUrl).hostname.split('.')[0]}-auth-token`;
}

/** Parameters with which a sign-in returns to the site (a code, a token, or its failure). */
const SIGN_IN_RETURN = ['code', 'access_token', 'refresh_token', 'error', 'error_description'];

/**
 * True when this browser keeps no session for the service and the address
 * brings none back. Unreadable storage counts as keeping one: the client then
 * decides.
 */
export function keepsNoSession(
  config: ClientConfig = CONFIG,
  storage?: Pick<Storage, 'getItem'>,
  address: Pick<Location, 'search' | 'hash'> | undefined = globalThis.location,
): boolean {
  try {
    if ((storage ?? globalThis.localStorage).getItem(authStorageKey(config.cloudUrl)) !== null) return false;
  } catch {
    return false;
  }
  const query = new URLSearchParams(address?.search ?? '');
  const fragment = new URLSearchParams((address?.hash ?? '').replace(/^#/, ''));
  return !SIGN_IN_RETURN.some((name) => query.has(name) || fragment.has(name));
}
