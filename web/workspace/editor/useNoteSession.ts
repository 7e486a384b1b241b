import { useEffect, useRef, useState } from 'react';
import type { Editor } from '@tiptap/core';
import type { LocalCache } from '../../data/localCache';
import { NoteDoc, type LiveContext } from '../../data/noteDoc';
import { cachedNotePorts } from '../../data/noteDocAdapters';
import { plainTextOf } from './plainText';
import { TextReporter } from './textReporter';

/** One opening of one note: its document, the editor showing it and its pending text report. */
export interface NoteSession {
  noteDoc: NoteDoc;
  /** Set by the editor view once created; text is only reported from this note's own editor. */
  editor: Editor | null;
}

type OnText = (noteId: string, text: string) => void;

/**
 * Opens a NoteDoc per (cache, note, user id and edit right) and closes it when
 * any of them changes or the view goes. Closing sends a pending text report
 * first, then destroys the document. Answers the session once `ready` resolved.
 */
export function useNoteSession(
  db: LocalCache,
  noteId: string,
  live: LiveContext | null,
  onText: OnText,
): NoteSession | null {
  const [shown, setShown] = useState<NoteSession | null>(null);
  const onTextRef = useRef(onText);
  onTextRef.current = onText;
  const liveRef = useRef(live);
  liveRef.current = live;
  const userId = live?.userId ?? null;
  const canEdit = live?.canEdit ?? null;

  useEffect(() => {
    let session: NoteSession | null = null;
    const reporter = new TextReporter(
      noteId,
      () => (session?.editor ? plainTextOf(session.editor.state.doc) : null),
      (id, text) => onTextRef.current(id, text),
    );
    const noteDoc = new NoteDoc({
      noteId,
      ports: cachedNotePorts(db, noteId),
      live: liveRef.current,
      onLocalEdit: () => reporter.edited(),
    });
    session = { noteDoc, editor: null };
    let open = true;
    void noteDoc.ready.then(() => open && setShown(session));
    return () => {
      open = false;
      reporter.flush();
      session!.editor = null;
      setShown(null);
      void noteDoc.destroy();
    };
  }, [db, noteId, userId, canEdit]);

  return shown;
}
