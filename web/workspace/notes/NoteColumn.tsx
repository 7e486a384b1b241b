import { useCallback, useState } from 'react';
import { useNote } from '../../data/hooks';
import { useLiveContext } from '../../data/live/useLiveContext';
import type { LocalCache } from '../../data/localCache';
import { deleteNote, setNoteBody } from '../../data/noteOps';
import type { FolderRecord, NoteRecord } from '../../data/records';
import { LazyNoteEditor } from '../editor/LazyNoteEditor';
import { TitleField } from '../editor/TitleField';
import type { Peer } from '../editor/presence';
import { TimeAgo } from '../frame/clock';
import { EmptyState } from './EmptyState';
import { downloadNote, ExportButton } from '../transfer/TransferButtons';
import { Icon } from './icons';
import { startNote } from './NotesColumn';
import { peerInitial, presenceView } from './presence';
import type { Selection } from './selection';
import type { Navigate } from './useSelection';

interface NoteColumnProps {
  db: LocalCache;
  gameId: string;
  folder: FolderRecord | null | undefined;
  notes: readonly NoteRecord[] | undefined;
  selection: Selection;
  wide: boolean;
  navigate: Navigate;
}

export function NoteColumn({ db, gameId, folder, notes, selection, wide, navigate }: NoteColumnProps) {
  if (!selection.n) {
    return (
      <section className="ws-column ws-note" aria-label="Note column">
        {!selection.f ? (
          <EmptyState title="Your notes will show up here." />
        ) : folder && notes ? (
          <EmptyState
            title={notes.length > 0 ? 'Pick a note' : 'This folder is empty'}
            text={
              notes.length > 0
                ? 'Select a note from the list, or start a new one.'
                : 'Create a note for strats, builds, quest checklists or session notes.'
            }
            action={
              folder.role === 'viewer' ? null : (
                <button
                  type="button"
                  className="btn btn-primary"
                  onClick={() => void startNote(db, gameId, folder, navigate)}
                >
                  <Icon name="plus" /> New note
                </button>
              )
            }
          />
        ) : null}
      </section>
    );
  }
  return (
    <section className="ws-column ws-note" aria-label="Note column">
      <OpenNote
        db={db}
        gameId={gameId}
        noteId={selection.n}
        folderId={selection.f}
        folder={folder}
        wide={wide}
        navigate={navigate}
      />
    </section>
  );
}

interface OpenNoteProps {
  db: LocalCache;
  gameId: string;
  noteId: string;
  folderId: string | null;
  folder: FolderRecord | null | undefined;
  wide: boolean;
  navigate: Navigate;
}

function OpenNote({ db, gameId, noteId, folderId, folder, wide, navigate }: OpenNoteProps) {
  const note = useNote(db, noteId);
  const [peers, setPeers] = useState<Peer[]>([]);
  const onText = useCallback((id: string, text: string) => void setNoteBody(db, id, text), [db]);
  const backToNotes = () => navigate({ g: gameId, f: folderId, n: null });
  // Nothing is editable until the folder (and so the user's role in it) is known.
  const editable = !!folder && folder.role !== 'viewer';
  const live = useLiveContext(editable);

  if (note === undefined) return null;
  if (note === null) {
    return (
      <EmptyState
        title="Note not found"
        text="It may have been deleted, or you no longer have access."
        action={
          <button type="button" className="btn" onClick={backToNotes}>
            Back
          </button>
        }
      />
    );
  }

  return (
    <>
      <div className="ws-column-header ws-note-header">
        {!wide ? (
          <button type="button" className="ws-icon-button" aria-label="Back to notes" onClick={backToNotes}>
            <Icon name="back" />
          </button>
        ) : null}
        <span className="ws-edited faint">
          {editable ? (
            <>
              Edited <TimeAgo time={note.updatedAt} />
            </>
          ) : (
            <>
              <Icon name="eye" size={14} /> View only · edited <TimeAgo time={note.updatedAt} />
            </>
          )}
        </span>
        <PresenceAvatars peers={peers} />
        <ExportButton label="Export note as Markdown" run={() => downloadNote(db, note)} />
        {editable ? (
          <button
            type="button"
            className="ws-icon-button ws-delete-note"
            aria-label="Delete note"
            title="Delete note"
            onClick={() => {
              void deleteNote(db, note.id);
              backToNotes();
            }}
          >
            <Icon name="trash" />
          </button>
        ) : null}
      </div>
      {/* Keyed by the note, so another note gets a fresh title field and editor. */}
      <div className="ws-note-body" key={note.id}>
        <TitleField db={db} noteId={note.id} title={note.title} editable={editable} className="ws-title-field" />
        <LazyNoteEditor
          db={db}
          noteId={note.id}
          editable={editable}
          seedText={note.body}
          neverSynced={note.synced === 0}
          live={live}
          onText={onText}
          onPeers={setPeers}
        />
      </div>
    </>
  );
}

function PresenceAvatars({ peers }: { peers: readonly Peer[] }) {
  if (peers.length === 0) return <span className="ws-presence-gap" />;
  const view = presenceView(peers);
  return (
    <div className="ws-presence" role="group" aria-label={view.label}>
      {view.shown.map((peer) => (
        <span key={peer.key} className="ws-peer" style={{ background: peer.color }} title={`${peer.name} is here`}>
          {peerInitial(peer.name)}
        </span>
      ))}
      {view.more > 0 ? <span className="ws-peer ws-peer-more">+{view.more}</span> : null}
    </div>
  );
}
