import { relativeTime } from '../frame/relativeTime';

/** What the footer needs of the sync engine's state. */
export interface SyncState {
  status: 'idle' | 'syncing' | 'offline' | 'error';
  /** Local changes waiting for upload. */
  pending: number;
  /** End of the last completed run, or null before any. */
  lastRunAt: number | null;
  error: string | null;
}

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
export function syncLine(state: SyncState | null, now: number = Date.now()): SyncLine {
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
    return { tone: 'pending', text: `${changeCount(state.pending)} pending`, tooltip: 'Waiting to sync. Click to sync now.' };
  }
  const tooltip =
    state.lastRunAt === null
      ? 'Connected to your account'
      : `All changes saved · ${relativeTime(state.lastRunAt, now)}. Click to sync now.`;
  return { tone: 'synced', text: 'Synced', tooltip };
}
