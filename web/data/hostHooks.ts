// React views of the host facts several pages follow.
import { useEffect, useRef, useState } from 'react';
import { hostBridge, inHost, listenHost, type HostEvents, type OverlayStatus, type Settings } from './host';

/**
 * Whether the page runs inside the desktop app: null until the page has
 * looked (the first render shows nothing rather than guessing). The shell
 * injects its bridge before any page script, so one look after mounting
 * settles it.
 */
export function useInHost(): boolean | null {
  const [host, setHost] = useState<boolean | null>(null);
  useEffect(() => setHost(inHost()), []);
  return host;
}

/**
 * Calls the latest `callback` with every payload of a host event while the
 * component is mounted; the subscription is made once.
 */
export function useHostEvent<E extends keyof HostEvents>(event: E, callback: (payload: HostEvents[E]) => void): void {
  const latest = useRef(callback);
  latest.current = callback;
  useEffect(() => {
    if (!inHost()) return;
    let active = true;
    let unlisten: (() => void) | null = null;
    listenHost(event, (payload) => {
      if (active) latest.current(payload);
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
  }, [event]);
}

/**
 * The overlay's status: asked once, then replaced by every "overlay-status"
 * event. An event that arrives before the answer is at least as new, so the
 * answer then gives way. Null until known and outside the desktop app.
 */
export function useOverlayStatus(): OverlayStatus | null {
  const [status, setStatus] = useState<OverlayStatus | null>(null);
  useHostEvent('overlay-status', setStatus);
  useEffect(() => {
    if (!inHost()) return;
    let active = true;
    hostBridge.overlayStatus().then(
      (first) => {
        if (active) setStatus((current) => current ?? first);
      },
      () => {},
    );
    return () => {
      active = false;
    };
  }, []);
  return status;
}

/** The host's settings, read once: null until known, and outside the desktop app. */
export function useHostSettings(): Settings | null {
  const [settings, setSettings] = useState<Settings | null>(null);
  useEffect(() => {
    if (!inHost()) return;
    let active = true;
    hostBridge.getSettings().then(
      (value) => {
        if (active) setSettings(value);
      },
      () => {},
    );
    return () => {
      active = false;
    };
  }, []);
  return settings;
}
