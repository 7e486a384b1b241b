import { useCallback, useEffect, useRef, useState } from 'react';
import { removeGame } from '../../data/gameOps';
import type { LocalCache } from '../../data/localCache';
import { Modal } from '../frame/Modal';
import { useDismiss } from '../frame/useDismiss';
import { downloadGame } from '../transfer/TransferButtons';
import './gameOptionsMenu.css';

export interface GameOptionsMenuProps {
  game: { id: string; name: string };
  db: LocalCache;
  /** Called once the game is removed, so the page can drop its selection. */
  onRemoved: () => void;
}

const MENU_WIDTH = 180;

function MoreIcon() {
  return (
    <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
      <circle cx="5" cy="12" r="1.8" fill="currentColor" />
      <circle cx="12" cy="12" r="1.8" fill="currentColor" />
      <circle cx="19" cy="12" r="1.8" fill="currentColor" />
    </svg>
  );
}

/** The game header's options: exporting its notes, and removing the game after a confirmation. */
export function GameOptionsMenu({ game, db, onRemoved }: GameOptionsMenuProps) {
  const [open, setOpen] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [removing, setRemoving] = useState(false);
  const [exportError, setExportError] = useState<string | null>(null);
  // The menu hangs to the left of its button unless that would leave the window.
  const [alignLeft, setAlignLeft] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  const close = useCallback(() => setOpen(false), []);
  useDismiss(open, root, close);
  useEffect(() => {
    if (open) root.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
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
        onClick={(event) => {
          setAlignLeft(event.currentTarget.getBoundingClientRect().right < MENU_WIDTH + 8);
          setOpen((value) => !value);
        }}
      >
        <MoreIcon />
      </button>
      {open ? (
        <div className={alignLeft ? 'game-options-menu align-left' : 'game-options-menu'} role="menu">
          <button
            type="button"
            role="menuitem"
            className="game-options-item"
            onClick={() => {
              setOpen(false);
              setExportError(null);
              downloadGame(db, game).catch((failure: unknown) =>
                setExportError(`Export failed: ${failure instanceof Error ? failure.message : String(failure)}`),
              );
            }}
          >
            Export notes as .zip
          </button>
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
      {exportError ? (
        <span className="transfer-error" role="alert">
          {exportError}
        </span>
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
