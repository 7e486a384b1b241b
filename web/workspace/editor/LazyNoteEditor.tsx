import { useEffect, useState } from 'react';
import { useWhenIdle } from '../frame/useWhenIdle';
import { LoadingNote } from './LoadingNote';
import type { NoteEditor, NoteEditorProps } from './NoteEditor';

// The editor's code (TipTap, ProseMirror, the blocks and their views) loads
// after the page's first paint, fetched once the page is idle. Once it is in,
// notes open without a detour through "Loading note".
let editorCode: Promise<typeof NoteEditor> | null = null;
let loadedEditor: typeof NoteEditor | null = null;

function loadNoteEditor(): Promise<typeof NoteEditor> {
  editorCode ??= import('./NoteEditor').then((code) => (loadedEditor = code.NoteEditor));
  return editorCode;
}

/** Waits this long at most after the page settles before fetching the editor's code. */
const WARM_UP_TIMEOUT_MS = 1000;

/**
 * Fetches the editor's code once the page is idle while `wanted`, so that the
 * first note opens without waiting for it.
 */
export function useWarmNoteEditor(wanted: boolean): void {
  useWhenIdle(
    () => {
      if (wanted) void loadNoteEditor();
    },
    WARM_UP_TIMEOUT_MS,
    wanted,
  );
}

/** `NoteEditor` as pages show it: "Loading note" until its code is in. */
export function LazyNoteEditor(props: NoteEditorProps) {
  const [Editor, setEditor] = useState(() => loadedEditor);
  useEffect(() => {
    if (!Editor) void loadNoteEditor().then((loaded) => setEditor(() => loaded));
  }, [Editor]);
  return Editor ? <Editor {...props} /> : <LoadingNote />;
}
