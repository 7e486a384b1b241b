import { useCallback, useEffect, useSyncExternalStore } from 'react';
import type { Editor } from '@tiptap/core';
import type * as Y from 'yjs';
import { newId } from '../../data/ids';
import type { LocalCache } from '../../data/localCache';
import type { LiveContext, NoteDoc } from '../../data/noteDoc';
import { noteContent } from '../../data/noteDocLayout';
import { LoadingNote } from './LoadingNote';
import { NoteEditorSurface } from './NoteEditorSurface';
import type { Peer } from './presence';
import { waitsForCloud } from './seed';
import { useNoteSession } from './useNoteSession';

export interface NoteEditorProps {
  db: LocalCache;
  noteId: string;
  /** False for a viewer, or when the host shows the note read-only. */
  editable: boolean;
  /** The note's body from the cache; seeds a note whose document is still empty. */
  seedText: string;
  /** The note was made on this device and never reached the cloud (it may be seeded at once). */
  neverSynced?: boolean;
  live: LiveContext | null;
  /** Receives the note's plain text; hosts store it with setNoteBody. */
  onText: (noteId: string, text: string) => void;
  /** Receives the presence list whenever it changes. */
  onPeers?: (peers: Peer[]) => void;
  /** Receives the editor and its note's document once both exist, and null when they go. */
  onSurface?: (surface: EditorSurface | null) => void;
}

/** What a host of the editor may act on besides typing: the editor and its note's document. */
export interface EditorSurface {
  editor: Editor;
  doc: Y.Doc;
}

const makeId = () => newId();

/** The note's cloud state, following its changes; "local" before the document is open. */
function useCloudState(noteDoc: NoteDoc | null) {
  const subscribe = useCallback(
    (listener: () => void) => noteDoc?.subscribeCloudState(listener) ?? (() => undefined),
    [noteDoc],
  );
  return useSyncExternalStore(subscribe, () => noteDoc?.cloudState ?? 'local');
}

/** The rich-text editor for one note, used by the workspace and the overlay. */
export function NoteEditor({
  db,
  noteId,
  editable,
  seedText,
  neverSynced = false,
  live,
  onText,
  onPeers,
  onSurface,
}: NoteEditorProps) {
  const session = useNoteSession(db, noteId, live, onText);
  const cloudState = useCloudState(session?.noteDoc ?? null);
  const attachEditor = useCallback(
    (editor: Editor | null) => {
      if (session && editor) session.editor = editor;
      if (session) onSurface?.(editor && { editor, doc: session.noteDoc.doc });
    },
    [session, onSurface],
  );

  useEffect(() => {
    if (!session || !onPeers) return;
    onPeers(session.noteDoc.getPeers());
    return session.noteDoc.subscribePeers(onPeers);
  }, [session, onPeers]);

  if (!session) return <LoadingNote />;
  // A note with text from the cloud and an empty document waits for a catch-up instead of being seeded twice.
  const documentEmpty = noteContent(session.noteDoc.doc).length === 0;
  if (waitsForCloud({ cloudState, neverSynced, seedText, documentEmpty })) return <LoadingNote />;
  return (
    <NoteEditorSurface
      key={session.noteDoc.doc.guid}
      note={session.noteDoc}
      editable={editable}
      seedText={seedText}
      neverSynced={neverSynced}
      newId={makeId}
      onEditor={attachEditor}
    />
  );
}
