// Test page for the UpdateButton: a scripted stand-in for the object the
// desktop shell injects (left out with "?outside", like an ordinary browser),
// controlled from the test through window.fakeHost.
import { createRoot } from 'react-dom/client';
import type { TavrelInternals } from '../../../../web/data/host';
import { UpdateButton } from '../../../../web/workspace/UpdateButton';
import '../../../../web/theme.css';

interface FakeHost {
  /** Commands the page sent, in order. */
  calls: string[];
  /** What `update_pending` answers. */
  pending: string | null;
  emit(event: string, payload: unknown): void;
  /** Ends the running `update_install` call with a failure text. */
  failInstall(message: string): void;
}

declare global {
  interface Window {
    fakeHost: FakeHost;
  }
}

const listeners = new Map<string, Set<(payload: unknown) => void>>();
let failRunningInstall: ((message: string) => void) | null = null;

const fakeHost: FakeHost = {
  calls: [],
  pending: new URLSearchParams(location.search).get('pending'),
  emit(event, payload) {
    for (const listener of listeners.get(event) ?? []) listener(payload);
  },
  failInstall(message) {
    failRunningInstall?.(message);
    failRunningInstall = null;
  },
};
window.fakeHost = fakeHost;

const done = () => Promise.resolve(null);
const internals: TavrelInternals = {
  label: 'main',
  invoke(command) {
    fakeHost.calls.push(command);
    if (command === 'update_pending') return Promise.resolve(fakeHost.pending);
    if (command === 'update_install') return new Promise((_, reject) => (failRunningInstall = reject));
    return Promise.reject(`unexpected command ${command}`);
  },
  listen(event, callback) {
    const set = listeners.get(event) ?? new Set();
    listeners.set(event, set.add(callback));
    return Promise.resolve(() => set.delete(callback));
  },
  startDragging: done,
  startResize: done,
  minimize: done,
  toggleMaximize: done,
  close: done,
  isMaximized: () => Promise.resolve(false),
};
if (!new URLSearchParams(location.search).has('outside')) window.__TAVREL_INTERNALS__ = internals;

createRoot(document.getElementById('root')!).render(
  <div style={{ padding: 24 }}>
    <UpdateButton />
  </div>,
);
