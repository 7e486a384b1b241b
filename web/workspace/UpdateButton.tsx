import { useEffect, useRef, useState } from 'react';
import { hostBridge, inHost, listenHost } from '../data/host';
import './updateButton.css';

/**
 * The version of the update waiting in the host, or null. Asks once on mount
 * (windows opened after the download learn of it this way) and then follows
 * the "update-ready" event.
 */
export function usePendingUpdate(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    if (!inHost()) return;
    let active = true;
    let unlisten: (() => void) | null = null;
    hostBridge.updatePending().then(
      (pending) => {
        // An event that arrived meanwhile is at least as new as this answer.
        if (active && pending) setVersion((current) => current ?? pending);
      },
      () => {},
    );
    listenHost('update-ready', (ready) => {
      if (active) setVersion(ready);
    }).then(
      (stop) => {
        if (active) unlisten = stop;
        else stop();
      },
      () => {},
    );
    return () => {
      active = false;
      unlisten?.();
    };
  }, []);
  return version;
}

/** Down arrow into a tray. */
function InstallIcon() {
  return (
    <svg className="update-button-icon" viewBox="0 0 24 24" width="20" height="20" aria-hidden="true">
      <path
        d="M12 3v11m0 0-4.5-4.5M12 14l4.5-4.5M4 14v4a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-4"
        fill="none"
        stroke="currentColor"
        strokeWidth="2.2"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

/**
 * The green install button at the foot of the game rail: shown only inside
 * the desktop app and only while a verified update waits. Pressing it
 * installs and restarts; the host answers only if that failed.
 */
export function UpdateButton() {
  const version = usePendingUpdate();
  const [installing, setInstalling] = useState(false);
  // Guards against a second press arriving before the disabled state renders.
  const installingRef = useRef(false);
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  if (!version) return null;

  const install = () => {
    if (installingRef.current) return;
    installingRef.current = true;
    setInstalling(true);
    const settle = () => {
      installingRef.current = false;
      if (mounted.current) setInstalling(false);
    };
    hostBridge.installUpdate().then(settle, settle);
  };

  return (
    <div className={installing ? 'update-button-wrap installing' : 'update-button-wrap'}>
      <button
        type="button"
        className="update-button"
        aria-label={`Install update ${version} and restart`}
        aria-describedby="update-button-tooltip"
        disabled={installing}
        onClick={install}
      >
        <InstallIcon />
      </button>
      <span id="update-button-tooltip" role="tooltip" className="update-button-tooltip">
        {installing ? 'Installing…' : `Update to ${version}: restart Tavrel`}
      </span>
    </div>
  );
}
