import type { SyncSnapshot } from '../../data/syncEngineSlot';
import { relativeTime } from '../frame/relativeTime';

export type SyncTone = 'plain' | 'busy' | 'offline' | 'error' | 'pending' | 'synced';

export interface SyncLine {
  tone: SyncTone;
  text: string;
  tooltip: string | null;
}

export function changeCount(count: number): string {
  return `${count} change${count === 1 ? '' : 's'}`;
}

/** The footer's status line; the first matching state wins. */
export function syncLine(state: SyncSnapshot | null, now: number = Date.now()): SyncLine {
  if (!state) return { tone: 'plain', text: 'Saved on this device only', tooltip: null };
  if (state.status === 'syncing') {
    return { tone: 'busy', text: 'Syncing…', tooltip: 'Saving your changes to your account…' };
  }
  if (state.status === 'offline') {
    const what = state.pending > 0 ? `${changeCount(state.pending)} will sync` : 'Changes will sync';
    return { tone: 'offline', text: 'Offline', tooltip: `You're offline. ${what} when you reconnect.` };
  }
  if (state.status === 'error') {
    return {
      tone: 'error',
      text: 'Sync issue',
      tooltip: `${state.error || 'Sync failed'}. Retrying automatically; your notes are safe on this device.`,
    };
  }
  if (state.pending > 0) {
    return {
      tone: 'pending',
      text: `${changeCount(state.pending)} pending`,
      tooltip: 'Waiting to sync. Click to sync now.',
    };
  }
  const tooltip =
    state.lastSyncedAt === null
      ? 'Connected to your account'
      : `All changes saved · ${relativeTime(state.lastSyncedAt, now)}. Click to sync now.`;
  return { tone: 'synced', text: 'Synced', tooltip };
}
