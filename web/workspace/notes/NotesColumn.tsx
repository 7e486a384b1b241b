import { useState } from 'react';
import { createNote } from '../../data/noteOps';
import type { LocalCache } from '../../data/localCache';
import type { FolderRecord, NoteRecord } from '../../data/records';
import { TimeAgo } from '../frame/clock';
import { EmptyState } from './EmptyState';
import { folderIcon } from './folderIcons';
import { Icon } from './icons';
import { downloadFolder, ExportButton, ImportButton } from '../transfer/TransferButtons';
import { FILTER_FROM, filterNotes, firstLine, rowTitle } from './noteText';
import type { Selection } from './selection';
import type { Navigate } from './useSelection';

/** Creates a note in the folder and selects it; a viewer cannot. */
export async function startNote(db: LocalCache, gameId: string, folder: FolderRecord, navigate: Navigate) {
  if (folder.role === 'viewer') return;
  const note = await createNote(db, folder.id);
  navigate({ g: gameId, f: folder.id, n: note.id });
}

interface NotesColumnProps {
  db: LocalCache;
  gameId: string;
  hasFolders: boolean;
  folder: FolderRecord | null | undefined;
  notes: readonly NoteRecord[] | undefined;
  selection: Selection;
  narrow: boolean;
  navigate: Navigate;
  onOpenDrawer: (folderId: string) => void;
}

export function NotesColumn(props: NotesColumnProps) {
  const { db, gameId, hasFolders, folder, notes, selection, narrow, navigate, onOpenDrawer } = props;
  const [query, setQuery] = useState('');

  if (!selection.f) {
    return (
      <section className="ws-column ws-notes" aria-label="Notes column">
        <EmptyState
          title="Pick a folder"
          text={
            hasFolders
              ? 'Choose a folder on the left to see its notes.'
              : 'Create a folder first. Notes live inside folders.'
          }
        />
      </section>
    );
  }
  if (!folder || !notes) return <section className="ws-column ws-notes" aria-label="Notes column" />;

  const viewer = folder.role === 'viewer';
  const shown = notes.length >= FILTER_FROM ? filterNotes(notes, query) : notes;
  const newNote = () => void startNote(db, gameId, folder, navigate);

  return (
    <section className="ws-column ws-notes" aria-label="Notes column">
      <div className="ws-column-header">
        {narrow ? (
          <button
            type="button"
            className="ws-icon-button"
            aria-label="Back to folders"
            onClick={() => navigate({ g: gameId, f: null, n: null })}
          >
            <Icon name="back" />
          </button>
        ) : null}
        <h2 className="ws-folder-title">
          <span aria-hidden="true">{folderIcon(folder.icon)}</span> {folder.name}
        </h2>
        {viewer ? null : <ImportButton db={db} folder={folder} />}
        <ExportButton label="Export folder as .zip" run={() => downloadFolder(db, folder)} />
        <button
          type="button"
          className="ws-icon-button"
          aria-label="Folder settings and sharing"
          title="Folder settings & sharing"
          onClick={() => onOpenDrawer(folder.id)}
        >
          <Icon name="gear" />
        </button>
        {viewer ? (
          <span className="ws-viewer-badge" title="You can view this folder">
            Viewer
          </span>
        ) : (
          <button type="button" className="btn btn-primary ws-new-note" onClick={newNote}>
            <Icon name="plus" /> New note
          </button>
        )}
      </div>
      {notes.length >= FILTER_FROM ? (
        <div className="ws-filter">
          <input
            className="input"
            type="search"
            placeholder="Filter notes"
            aria-label="Filter notes"
            value={query}
            onChange={(event) => setQuery(event.target.value)}
          />
        </div>
      ) : null}
      <div className="ws-scroll">
        {notes.length === 0 ? (
          <EmptyState
            title="No notes yet"
            text={
              viewer
                ? 'Nothing here yet. Notes appear as soon as an editor adds them.'
                : 'Strats, builds, quest lists. Start with one note.'
            }
            action={
              viewer ? null : (
                <button type="button" className="btn btn-primary" onClick={newNote}>
                  <Icon name="plus" /> New note
                </button>
              )
            }
          />
        ) : shown.length === 0 ? (
          <p className="muted ws-no-match">No notes match “{query.trim()}”.</p>
        ) : (
          <ul className="ws-list" aria-label="Notes">
            {shown.map((note) => {
              const title = rowTitle(note.title);
              const line = firstLine(note.body);
              return (
                <li key={note.id}>
                  <button
                    type="button"
                    className="ws-note-row"
                    aria-current={note.id === selection.n ? 'true' : undefined}
                    onClick={() => navigate({ g: gameId, f: folder.id, n: note.id })}
                  >
                    <span className="ws-note-row-top">
                      <span className={title ? 'ws-note-title' : 'ws-note-title faint'}>{title ?? 'Untitled'}</span>
                      <span className="ws-note-time faint">
                        <TimeAgo time={note.updatedAt} />
                      </span>
                    </span>
                    <span className={line ? 'ws-note-line muted' : 'ws-note-line faint'}>{line ?? 'Empty note'}</span>
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </section>
  );
}
