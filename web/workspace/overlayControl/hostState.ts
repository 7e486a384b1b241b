// The host facts the overlay control page follows.
import { useEffect, useState } from 'react';
import { hostBridge, inHost, listenHost, type OverlayStatus, type Settings } from '../../data/host';

/**
 * Whether the page runs inside the desktop app: null until the page has
 * looked (the first render shows nothing rather than guessing).
 */
export function useInHost(): boolean | null {
  const [host, setHost] = useState<boolean | null>(null);
  useEffect(() => setHost(inHost()), []);
  return host;
}

/**
 * The overlay's status: asked once, then replaced by every "overlay-status"
 * event. An event that arrives before the answer is at least as new, so the
 * answer then gives way.
 */
export function useOverlayStatus(): OverlayStatus | null {
  const [status, setStatus] = useState<OverlayStatus | null>(null);
  useEffect(() => {
    if (!inHost()) return;
    let active = true;
    let unlisten: (() => void) | null = null;
    listenHost('overlay-status', (next) => {
      if (active) setStatus(next);
    }).then(
      (stop) => {
        if (active) unlisten = stop;
        else stop();
      },
      () => {},
    );
    hostBridge.overlayStatus().then(
      (first) => {
        if (active) setStatus((current) => current ?? first);
      },
      () => {},
    );
    return () => {
      active = false;
      unlisten?.();
    };
  }, []);
  return status;
}

export const FALLBACK_HOTKEYS = { toggleHotkey: 'Alt+N', lockHotkey: 'Alt+L' } as const;

/** The two hotkey texts, read once; the defaults stand until the answer. */
export function useHotkeyTexts(): Pick<Settings, 'toggleHotkey' | 'lockHotkey'> {
  const [texts, setTexts] = useState<Pick<Settings, 'toggleHotkey' | 'lockHotkey'>>(FALLBACK_HOTKEYS);
  useEffect(() => {
    if (!inHost()) return;
    let active = true;
    hostBridge.getSettings().then(
      (settings) => {
        if (active) setTexts({ toggleHotkey: settings.toggleHotkey, lockHotkey: settings.lockHotkey });
      },
      () => {},
    );
    return () => {
      active = false;
    };
  }, []);
  return texts;
}
