export const LOCAL_CHANGES_CHANNEL = 'tavrel-local-changes';

/**
 * The page's change target: a "change" event follows every local write, in this
 * window or (through the broadcast channel) in another window of the same
 * origin. The sync engine listens here to upload soon after an edit.
 */
export const localChanges = new EventTarget();

let channel: BroadcastChannel | null = null;

function dispatchChange(): void {
  localChanges.dispatchEvent(new Event('change'));
}

/**
 * Joins the cross-window channel once per page. Messages from other windows
 * only wake this page's listeners; they are never posted again.
 */
function joinChannel(): BroadcastChannel | null {
  if (channel || typeof BroadcastChannel === 'undefined') return channel;
  channel = new BroadcastChannel(LOCAL_CHANGES_CHANNEL);
  channel.onmessage = dispatchChange;
  return channel;
}

export function notifyLocalChange(): void {
  dispatchChange();
  joinChannel()?.postMessage(1);
}

/** Calls the listener after every local change; returns the unsubscribe function. */
export function onLocalChange(listener: () => void): () => void {
  joinChannel();
  localChanges.addEventListener('change', listener);
  return () => localChanges.removeEventListener('change', listener);
}

/** Leaves the cross-window channel (tests and page teardown). */
export function closeLocalChangeChannel(): void {
  channel?.close();
  channel = null;
}
