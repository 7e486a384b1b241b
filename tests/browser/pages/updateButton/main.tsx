// Test page for the UpdateButton: a scripted stand-in for the object the
// desktop shell injects (left out with "?outside", like an ordinary browser),
// controlled from the test through window.fakeHost.
import { createRoot } from 'react-dom/client';
import { createHostStandIn } from '../../../../web/data/hostStandIn';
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

let failRunningInstall: ((message: string) => void) | null = null;
const standIn = createHostStandIn({
  unanswered: 'reject',
  answers: {
    update_pending: () => fakeHost.pending,
    update_install: () => new Promise((_, reject) => (failRunningInstall = reject)),
  },
});

const fakeHost: FakeHost = {
  get calls() {
    return standIn.calls.map((call) => call.command);
  },
  pending: new URLSearchParams(location.search).get('pending'),
  emit: standIn.emit,
  failInstall(message) {
    failRunningInstall?.(message);
    failRunningInstall = null;
  },
};
window.fakeHost = fakeHost;
if (!new URLSearchParams(location.search).has('outside')) standIn.install();

createRoot(document.getElementById('root')!).render(
  <div style={{ padding: 24 }}>
    <UpdateButton />
  </div>,
);
