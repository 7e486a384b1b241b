import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { accountsConfigured, CONFIG, type ClientConfig } from './config';

let client: SupabaseClient | null = null;

/**
 * Whether this build carries the cloud settings at all. Read from the build
 * settings as written, so that a build without accounts leaves the cloud
 * client library out of its scripts.
 */
const ACCOUNTS_BUILT = Boolean(import.meta.env.TAVREL_CLOUD_URL) && Boolean(import.meta.env.TAVREL_CLOUD_KEY);

/**
 * The page's cloud client, or null in a build without accounts. Sign-in uses
 * the PKCE flow; the session persists, refreshes itself and is picked up from
 * the address when a confirmation link returns to the site.
 */
export function cloudClient(config: ClientConfig = CONFIG): SupabaseClient | null {
  if (!ACCOUNTS_BUILT || !accountsConfigured(config)) return null;
  client ??= createClient(config.cloudUrl, config.cloudKey, {
    auth: { flowType: 'pkce', persistSession: true, autoRefreshToken: true, detectSessionInUrl: true },
  });
  return client;
}
