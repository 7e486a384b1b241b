import { useEffect, useState, useSyncExternalStore } from 'react';
import { useAuth } from '../../data/auth';
import { currentSyncEngine, subscribeSyncEngine, type SyncEngineHandle } from '../../data/syncEngineSlot';
import { AccountMenu } from '../account/AccountMenu';
import { Icon, type IconName } from './icons';
import { syncLine, type SyncState, type SyncTone } from './syncLine';

/** Engines that publish their state; the footer reads it when offered. */
interface ObservableEngine extends SyncEngineHandle {
  snapshot?: () => SyncState;
  subscribe?: (listener: () => void) => () => void;
}

const IDLE: SyncState = { status: 'idle', pending: 0, lastRunAt: null, error: null };

function useSyncState(engine: ObservableEngine | null): SyncState | null {
  const [state, setState] = useState<SyncState | null>(() => engine?.snapshot?.() ?? null);
  useEffect(() => {
    setState(engine?.snapshot?.() ?? null);
    return engine?.subscribe?.(() => setState(engine.snapshot?.() ?? null));
  }, [engine]);
  return state;
}

/** Redraws every 30 s so that relative times stay current. */
function useTick(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 30_000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

const TONE_ICONS: Partial<Record<SyncTone, IconName>> = {
  offline: 'cloudOff',
  error: 'alert',
  synced: 'check',
  plain: 'device',
};

/** The foot of the folders column: the account panel with the sync status line. */
export function SyncFooter() {
  const auth = useAuth();
  const engine = useSyncExternalStore(subscribeSyncEngine, currentSyncEngine) as ObservableEngine | null;
  const engineState = useSyncState(engine);
  const now = useTick();
  const signedIn = auth.status === 'signed-in';
  const line = syncLine(signedIn ? (engineState ?? IDLE) : null, now);
  const icon = TONE_ICONS[line.tone];

  return (
    <footer className="ws-sync-footer">
      <AccountMenu
        look="panel"
        status={
          <span className={`ws-sync-line tone-${line.tone}`} title={line.tooltip ?? undefined} data-testid="sync-line">
            {icon ? <Icon name={icon} size={12} /> : null}
            {line.text}
          </span>
        }
      />
      {signedIn ? (
        <button
          type="button"
          className={line.tone === 'busy' ? 'ws-sync-now spinning' : 'ws-sync-now'}
          aria-label="Sync now"
          title={line.tooltip ?? 'Sync now'}
          onClick={() => engine?.request(0)}
        >
          <Icon name="sync" size={14} />
        </button>
      ) : null}
    </footer>
  );
}
