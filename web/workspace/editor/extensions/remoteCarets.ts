import { Extension } from '@tiptap/core';
import { yCursorPlugin } from '@tiptap/y-tiptap';
import * as Y from 'yjs';
import type { Awareness } from 'y-protocols/awareness';
import { peerColor, peerName } from '../../../data/colors';

export interface RemoteCaretsOptions {
  /** The note's presence set; null turns the extension off. */
  awareness: Awareness | null;
  /** The own user-and-device key, never drawn (another window of this device shares it). */
  myKey: string | null;
}

interface CursorState {
  anchor: unknown;
  head: unknown;
}

function hasSelection(cursor: CursorState | null | undefined): boolean {
  if (!cursor) return false;
  return !Y.compareRelativePositions(
    Y.createRelativePositionFromJSON(cursor.anchor),
    Y.createRelativePositionFromJSON(cursor.head),
  );
}

/** Whether a remote presence entry gets a caret: only while typing or selecting. */
export function showsCaret(state: Record<string, unknown>, myKey: string | null): boolean {
  const user = state.user as { key?: string; typing?: boolean } | undefined;
  if (!user || user.key === myKey) return false;
  return Boolean(user.typing) || hasSelection(state.cursor as CursorState | null);
}

/** Another device's caret; its colour and name are checked, as they go into styles and text. */
export function caretElement(user: { name?: unknown; color?: unknown }): HTMLElement {
  const color = peerColor(user.color);
  const caret = document.createElement('span');
  caret.className = 'tavrel-caret';
  caret.style.borderLeft = `2px solid ${color}`;
  const label = caret.appendChild(document.createElement('span'));
  label.className = 'tavrel-caret-label';
  label.style.backgroundColor = color;
  label.textContent = peerName(user.name);
  return caret;
}

/** Other people's carets and selections in their colours. */
export const RemoteCarets = Extension.create<RemoteCaretsOptions>({
  name: 'remoteCarets',
  priority: 999,

  addOptions() {
    return { awareness: null, myKey: null };
  },

  addProseMirrorPlugins() {
    const { awareness, myKey } = this.options;
    if (!awareness) return [];
    return [
      yCursorPlugin(awareness, {
        awarenessStateFilter: (ownClient, client, state) => client !== ownClient && showsCaret(state, myKey),
        cursorBuilder: caretElement,
        selectionBuilder: (user) => ({
          class: 'tavrel-remote-selection',
          style: `background-color: ${peerColor(user.color)}33`,
        }),
      }),
    ];
  },
});
