import { describe, expect, it } from 'vitest';
import type { SyncSnapshot as SyncState } from '../../data/syncEngineSlot';
import { syncLine } from './syncLine';

const now = Date.UTC(2026, 11, 14, 12, 0, 0);
const state = (over: Partial<SyncState>): SyncState => ({
  status: 'idle',
  pending: 0,
  lastSyncedAt: null,
  error: null,
  ...over,
});

describe('syncLine', () => {
  it.each<[string, SyncState | null, string, string | null]>([
    ['guest', null, 'Saved on this device only', null],
    [
      'syncing wins over pending',
      state({ status: 'syncing', pending: 3 }),
      'Syncing…',
      'Saving your changes to your account…',
    ],
    [
      'offline with one change',
      state({ status: 'offline', pending: 1 }),
      'Offline',
      "You're offline. 1 change will sync when you reconnect.",
    ],
    [
      'offline with two changes',
      state({ status: 'offline', pending: 2 }),
      'Offline',
      "You're offline. 2 changes will sync when you reconnect.",
    ],
    [
      'offline with nothing pending',
      state({ status: 'offline' }),
      'Offline',
      "You're offline. Changes will sync when you reconnect.",
    ],
    [
      'error with its text',
      state({ status: 'error', error: 'Row level security' }),
      'Sync issue',
      'Row level security. Retrying automatically; your notes are safe on this device.',
    ],
    [
      'error without text',
      state({ status: 'error' }),
      'Sync issue',
      'Sync failed. Retrying automatically; your notes are safe on this device.',
    ],
    ['one pending change', state({ pending: 1 }), '1 change pending', 'Waiting to sync. Click to sync now.'],
    ['two pending changes', state({ pending: 2 }), '2 changes pending', 'Waiting to sync. Click to sync now.'],
    ['synced before any run', state({}), 'Synced', 'Connected to your account'],
    [
      'synced after a run',
      state({ lastSyncedAt: now - 120_000 }),
      'Synced',
      'All changes saved · 2m ago. Click to sync now.',
    ],
  ])('%s', (_case, input, text, tooltip) => {
    const line = syncLine(input, now);
    expect([line.text, line.tooltip]).toEqual([text, tooltip]);
  });
});
