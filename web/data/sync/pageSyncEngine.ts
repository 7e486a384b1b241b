import type { SupabaseClient } from '@supabase/supabase-js';
import { pageGameKeyMover } from '../gameKeyMoves';
import { getDeviceId } from '../ids';
import type { LocalCache } from '../localCache';
import { webRunLock } from './enginePorts';
import { SupabaseCloud } from './supabaseCloud';
import { SyncEngine } from './syncEngine';

/** The engine of a signed-in page: its cloud client, this device's id, one run at a time across the user's tabs. */
export function pageSyncEngine(db: LocalCache, client: SupabaseClient, userId: string): SyncEngine {
  return new SyncEngine({
    cache: db,
    cloud: new SupabaseCloud(client),
    userId,
    clientId: getDeviceId(),
    lock: webRunLock(`tavrel-sync-${userId}`),
    gameKeys: pageGameKeyMover,
  });
}
