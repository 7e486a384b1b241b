import { useSyncExternalStore } from 'react';
import type { Editor } from '@tiptap/core';

/** Follows `editor.isEditable`, which node views do not re-render for by themselves. */
export function useEditable(editor: Editor): boolean {
  return useSyncExternalStore(
    (onChange) => {
      editor.on('update', onChange);
      return () => editor.off('update', onChange);
    },
    () => editor.isEditable,
  );
}
