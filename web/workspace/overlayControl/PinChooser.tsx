import { useEffect, useState } from 'react';
import { useFolders, useNotes } from '../../data/hooks';
import { hostBridge, type OverlayStatus } from '../../data/host';
import type { LocalCache } from '../../data/localCache';
import { EyeIcon, PinIcon, TickIcon } from './icons';
import { isCurrentChoice, pinButtonLabel } from './model';

export const FOLDER_ICON = '📁';

export function noteLabel(title: string): string {
  return title.trim() || 'Untitled';
}

export interface PinChooserProps {
  db: LocalCache | null;
  gameId: string;
  status: OverlayStatus;
  /** Tied to the game's window (a running game) or free-floating. */
  tied: boolean;
}

/** Folder and note selects for one game, and the button that puts the note in the overlay. */
export function PinChooser({ db, gameId, status, tied }: PinChooserProps) {
  const pinHere = status.pin?.gameId === gameId ? status.pin : null;
  const [folderId, setFolderId] = useState<string | null>(pinHere?.folderId ?? null);
  const [noteId, setNoteId] = useState<string | null>(pinHere?.noteId ?? null);
  const folders = useFolders(db, gameId);
  const notes = useNotes(db, folderId);

  useEffect(() => {
    if (folders && !folders.some((folder) => folder.id === folderId)) setFolderId(folders[0]?.id ?? null);
  }, [folders, folderId]);
  useEffect(() => {
    if (notes && !notes.some((note) => note.id === noteId)) setNoteId(notes[0]?.id ?? null);
  }, [notes, noteId]);

  if (!folders) return null;
  if (folders.length === 0) {
    return (
      <p className="pin-chooser-empty muted">
        No folders in this game yet. <a href={`/app/?g=${encodeURIComponent(gameId)}`}>Add one in Notes</a>.
      </p>
    );
  }

  const current = isCurrentChoice(status.pin, gameId, tied, folderId, noteId);
  const label = pinButtonLabel(current, tied, status.pin !== null);
  const Icon = label.icon === 'tick' ? TickIcon : label.icon === 'pin' ? PinIcon : EyeIcon;
  const pin = () => {
    if (!folderId || !noteId) return;
    hostBridge.pinOverlay({ gameId, folderId, noteId, tied }).catch(() => {
      // The next status shows what the overlay really holds.
    });
  };

  return (
    <div className="pin-chooser">
      <label className="pin-chooser-field">
        <span className="pin-chooser-label">Folder</span>
        <select
          className="input"
          value={folderId ?? ''}
          onChange={(event) => {
            setFolderId(event.target.value);
            setNoteId(null);
          }}
        >
          {folders.map((folder) => (
            <option key={folder.id} value={folder.id}>
              {`${folder.icon ?? FOLDER_ICON} ${folder.name}`}
            </option>
          ))}
        </select>
      </label>
      <label className="pin-chooser-field">
        <span className="pin-chooser-label">Note</span>
        {notes && notes.length === 0 ? (
          <select className="input" disabled value="">
            <option value="">No notes in this folder</option>
          </select>
        ) : (
          <select className="input" value={noteId ?? ''} onChange={(event) => setNoteId(event.target.value)}>
            {(notes ?? []).map((note) => (
              <option key={note.id} value={note.id}>
                {noteLabel(note.title)}
              </option>
            ))}
          </select>
        )}
      </label>
      <button
        type="button"
        className={current ? 'btn pin-chooser-button current' : 'btn btn-primary pin-chooser-button'}
        disabled={!folderId || !noteId || current}
        onClick={pin}
      >
        <Icon size={16} />
        {label.text}
      </button>
    </div>
  );
}
