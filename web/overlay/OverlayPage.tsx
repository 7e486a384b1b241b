import { useEffect } from 'react';
import { pageAccountSession } from '../data/accountSession';
import { AuthProvider } from '../data/auth';
import { useInHost } from '../data/hostHooks';
import { OverlayPanel } from './OverlayPanel';
import './overlay.css';

/** Root class inside the overlay window: transparent page, no scroll bars. */
export const OVERLAY_WINDOW_CLASS = 'overlay-window';

/** The page at /overlay/: the panel in the desktop app, a pointer to it elsewhere. */
export function OverlayPage() {
  const host = useInHost();
  useEffect(() => {
    if (!host) return;
    document.documentElement.classList.add(OVERLAY_WINDOW_CLASS);
    return () => document.documentElement.classList.remove(OVERLAY_WINDOW_CLASS);
  }, [host]);

  if (host === null) return null;
  if (!host) return <DesktopOnlyCard />;
  return (
    <AuthProvider accounts={pageAccountSession()}>
      <OverlayPanel />
    </AuthProvider>
  );
}

function DesktopOnlyCard() {
  return (
    <main className="ovl-outside">
      <section className="card ovl-outside-card">
        <h1>The overlay lives in the desktop app</h1>
        <p className="muted">
          It pins your notes over the game as a normal window, with hotkeys to show, hide and lock it.
        </p>
        <a className="btn btn-primary" href="/download/">
          Get the desktop app
        </a>
      </section>
    </main>
  );
}
