import { useSyncExternalStore } from 'react';
import { useAuth } from '../../data/auth';
import {
  currentSyncEngine,
  INITIAL_SNAPSHOT,
  subscribeSyncEngine,
  type SyncEngineHandle,
  type SyncSnapshot,
} from '../../data/syncEngineSlot';
import { AccountMenu } from '../account/AccountMenu';
import { CACHE_PROBLEM_TEXT, useCacheProblem } from '../frame/CacheProblemNotice';
import { Icon, type IconName } from './icons';
import { syncLine, type SyncLine, type SyncTone } from './syncLine';
import { useNow } from '../frame/clock';

const noEngine = () => () => {};

/** The engine's snapshot, following every change; the initial one while there is no engine. */
function useSyncSnapshot(engine: SyncEngineHandle | null): SyncSnapshot {
  return useSyncExternalStore(
    engine ? (listener) => engine.subscribe(listener) : noEngine,
    () => engine?.getSnapshot() ?? INITIAL_SNAPSHOT,
  );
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
  const engine = useSyncExternalStore(subscribeSyncEngine, currentSyncEngine);
  const snapshot = useSyncSnapshot(engine);
  const now = useNow();
  const signedIn = auth.status === 'signed-in';
  const problem = useCacheProblem();
  // Nothing is called saved while the device's store refuses writes.
  const line: SyncLine = problem
    ? { tone: 'error', text: 'Not saved', tooltip: CACHE_PROBLEM_TEXT[problem].advice }
    : syncLine(signedIn ? snapshot : null, now);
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
