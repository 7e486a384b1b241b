import { useSyncExternalStore } from 'react';
import type { Awareness } from 'y-protocols/awareness';
import { typingNames, typingText, type PresenceUser } from '../typingText';

function remoteUsers(awareness: Awareness): PresenceUser[] {
  const users: PresenceUser[] = [];
  awareness.getStates().forEach((state, clientId) => {
    if (clientId !== awareness.clientID && state.user) users.push(state.user as PresenceUser);
  });
  return users;
}

/** "Ann is typing…" under the editor, announced politely. */
export function TypingIndicator({ awareness, myKey }: { awareness: Awareness; myKey: string }) {
  const text = useSyncExternalStore(
    (onChange) => {
      awareness.on('change', onChange);
      return () => awareness.off('change', onChange);
    },
    () => typingText(typingNames(remoteUsers(awareness), myKey)),
  );
  return (
    <div className="tavrel-typing" aria-live="polite">
      {text && (
        <>
          <span className="tavrel-typing-dots" aria-hidden="true">
            <span />
            <span />
            <span />
          </span>
          {text}
        </>
      )}
    </div>
  );
}
