// The streaming directory's way to the cloud service: the stored top list and
// the "twitch-games" function. Builds without a cloud service get none, and
// the library then works from what the device remembers.
import type { SupabaseClient } from '@supabase/supabase-js';
import { cloudClient } from '../../data/cloudClient';
import type { DirectoryCloud, DirectoryEntry, DirectoryRow } from './streamingDirectory';

const TOP_GAMES_LIMIT = 500;
const FUNCTION_NAME = 'twitch-games';

export function directoryCloudOver(client: SupabaseClient): DirectoryCloud {
  return {
    async readTopGames() {
      const { data, error } = await client
        .from('twitch_games')
        .select('twitch_id, name, box_art_url, updated_at')
        .order('rank')
        .limit(TOP_GAMES_LIMIT);
      return error || !data ? null : (data as DirectoryRow[]);
    },
    requestRefresh() {
      client.functions.invoke(FUNCTION_NAME, { method: 'POST', body: { refresh: true } }).catch(() => {});
    },
    async search(query, signal) {
      const { data, error } = await client.functions.invoke<{ games?: DirectoryEntry[] }>(
        `${FUNCTION_NAME}?q=${encodeURIComponent(query)}`,
        { method: 'GET', signal },
      );
      return error || !Array.isArray(data?.games) ? null : data.games;
    },
  };
}

let port: DirectoryCloud | null | undefined;

/** The page's directory port, or null in a build without a cloud service. */
export function directoryCloud(): DirectoryCloud | null {
  if (port === undefined) {
    const client = cloudClient();
    port = client ? directoryCloudOver(client) : null;
  }
  return port;
}
