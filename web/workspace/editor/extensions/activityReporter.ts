import { Extension } from '@tiptap/core';
import { isChangeOrigin } from '@tiptap/extension-collaboration';
import type { ActivityPatch } from '../presence';

export interface ActivityReporterOptions {
  /** Publishes the local activity; null when the note has no presence set. */
  setActivity: ((patch: ActivityPatch) => void) | null;
  /** Quiet time after the last edit before "typing" ends; long enough to span pauses between words. */
  typingIdleMs: number;
}

interface ActivityStorage {
  typingTimer: ReturnType<typeof setTimeout> | null;
}

/** Tells others when this user types or holds a selection. */
export const ActivityReporter = Extension.create<ActivityReporterOptions, ActivityStorage>({
  name: 'activityReporter',

  addOptions() {
    return { setActivity: null, typingIdleMs: 2500 };
  },

  addStorage() {
    return { typingTimer: null };
  },

  onTransaction({ transaction }) {
    const { setActivity, typingIdleMs } = this.options;
    if (!setActivity || !this.editor.isEditable) return;
    if (!transaction.docChanged || isChangeOrigin(transaction)) return;
    setActivity({ typing: true });
    if (this.storage.typingTimer) clearTimeout(this.storage.typingTimer);
    this.storage.typingTimer = setTimeout(() => {
      this.storage.typingTimer = null;
      setActivity({ typing: false });
    }, typingIdleMs);
  },

  onSelectionUpdate() {
    reportSelecting(this.editor.isFocused && !this.editor.state.selection.empty, this.options, this.editor.isEditable);
  },

  onFocus() {
    reportSelecting(!this.editor.state.selection.empty, this.options, this.editor.isEditable);
  },

  onBlur() {
    if (this.storage.typingTimer) clearTimeout(this.storage.typingTimer);
    this.storage.typingTimer = null;
    if (this.editor.isEditable) this.options.setActivity?.({ typing: false, selecting: false });
  },

  onDestroy() {
    if (this.storage.typingTimer) clearTimeout(this.storage.typingTimer);
  },
});

function reportSelecting(selecting: boolean, options: ActivityReporterOptions, editable: boolean): void {
  if (editable) options.setActivity?.({ selecting });
}
