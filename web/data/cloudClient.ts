import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { accountsConfigured, CONFIG, type ClientConfig } from './config';

let client: SupabaseClient | null = null;

/**
 * The page's cloud client, or null in a build without accounts. Sign-in uses
 * the PKCE flow; the session persists, refreshes itself and is picked up from
 * the address when a confirmation link returns to the site.
 */
export function cloudClient(config: ClientConfig = CONFIG): SupabaseClient | null {
  if (!accountsConfigured(config)) return null;
  client ??= createClient(config.cloudUrl, config.cloudKey, {
    auth: { flowType: 'pkce', persistSession: true, autoRefreshToken: true, detectSessionInUrl: true },
  });
  return client;
}
