import { useEffect, useRef, useState } from 'react';
import { removeGame } from '../../data/gameOps';
import type { LocalCache } from '../../data/localCache';
import { Modal } from '../frame/Modal';
import './gameOptionsMenu.css';

export interface GameOptionsMenuProps {
  game: { id: string; name: string };
  db: LocalCache;
  /** Called once the game is removed, so the page can drop its selection. */
  onRemoved: () => void;
}

function MoreIcon() {
  return (
    <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
      <circle cx="5" cy="12" r="1.8" fill="currentColor" />
      <circle cx="12" cy="12" r="1.8" fill="currentColor" />
      <circle cx="19" cy="12" r="1.8" fill="currentColor" />
    </svg>
  );
}

/** The game header's options: removing the game, after a confirmation. */
export function GameOptionsMenu({ game, db, onRemoved }: GameOptionsMenuProps) {
  const [open, setOpen] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [removing, setRemoving] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', onPointer);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const remove = async () => {
    setRemoving(true);
    try {
      await removeGame(db, game.id);
      setConfirming(false);
      onRemoved();
    } finally {
      setRemoving(false);
    }
  };

  return (
    <div className="game-options" ref={root}>
      <button
        type="button"
        className="btn btn-ghost game-options-button"
        aria-label="Game options"
        title="Game options"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        <MoreIcon />
      </button>
      {open ? (
        <div className="game-options-menu" role="menu">
          <button
            type="button"
            role="menuitem"
            className="game-options-item danger"
            onClick={() => {
              setOpen(false);
              setConfirming(true);
            }}
          >
            Remove game…
          </button>
        </div>
      ) : null}
      {confirming ? (
        <Modal title={`Remove ${game.name}?`} onClose={() => setConfirming(false)}>
          <p className="game-remove-text">
            This deletes the game from your list, together with all of its folders and notes.
          </p>
          <div className="game-remove-actions">
            <button type="button" className="btn" onClick={() => setConfirming(false)}>
              Cancel
            </button>
            <button type="button" className="btn btn-danger-solid" disabled={removing} onClick={remove}>
              Remove game &amp; notes
            </button>
          </div>
        </Modal>
      ) : null}
    </div>
  );
}
