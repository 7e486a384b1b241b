import type { ReactNode } from 'react';
import { UpdateButton } from '../UpdateButton';
import { inHost } from '../../data/host';
import { GameBadge } from './GameBadge';
import './gameRail.css';

/** What the rail needs of a game. */
export interface RailGame {
  id: string;
  name: string;
  color: string;
}

export interface GameRailProps {
  games: readonly RailGame[];
  activeGameId: string | null;
  /** True on the overlay control page. */
  overlayActive?: boolean;
  onSelect: (gameId: string) => void;
  onAdd: () => void;
  /** Shown at the very bottom, under the update button (the account menu). */
  footer?: ReactNode;
}

export const OVERLAY_PAGE_PATH = '/app/overlay/';

function OverlayIcon() {
  return (
    <svg viewBox="0 0 24 24" width="22" height="22" aria-hidden="true">
      <rect x="3" y="4" width="18" height="14" rx="2.5" fill="none" stroke="currentColor" strokeWidth="2" />
      <rect x="11" y="8" width="7" height="6" rx="1.2" fill="currentColor" />
      <path d="M8 21h8" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
    </svg>
  );
}

function PlusIcon() {
  return (
    <svg viewBox="0 0 24 24" width="22" height="22" aria-hidden="true">
      <path d="M12 5v14M5 12h14" stroke="currentColor" strokeWidth="2.2" strokeLinecap="round" />
    </svg>
  );
}

function Tooltip({ text }: { text: string }) {
  return (
    <span className="rail-tooltip" aria-hidden="true">
      {text}
    </span>
  );
}

/** The column of games at the left of every main-window page. */
export function GameRail({ games, activeGameId, overlayActive = false, onSelect, onAdd, footer }: GameRailProps) {
  return (
    <nav className="game-rail" aria-label="Games">
      <div className="rail-item">
        <a
          className={overlayActive ? 'rail-button rail-overlay current' : 'rail-button rail-overlay'}
          href={OVERLAY_PAGE_PATH}
          aria-label="Overlay"
          aria-current={overlayActive ? 'page' : undefined}
        >
          <OverlayIcon />
        </a>
        <Tooltip text="Overlay" />
      </div>
      <div className="rail-divider" role="separator" />
      <ul className="rail-games">
        {games.map((game) => {
          const active = game.id === activeGameId;
          return (
            <li key={game.id} className={active ? 'rail-item rail-game active' : 'rail-item rail-game'}>
              <span className="rail-marker" aria-hidden="true" />
              <button
                type="button"
                className="rail-button"
                aria-label={game.name}
                aria-current={active ? 'true' : undefined}
                onClick={() => onSelect(game.id)}
              >
                <GameBadge name={game.name} color={game.color} size="md" active={active} />
              </button>
              <Tooltip text={game.name} />
            </li>
          );
        })}
      </ul>
      <div className="rail-item">
        <button type="button" className="rail-button rail-add" aria-label="Add a game" onClick={onAdd}>
          <PlusIcon />
        </button>
        <Tooltip text="Add a game" />
      </div>
      <div className="rail-bottom">
        {inHost() ? <UpdateButton /> : null}
        {footer}
      </div>
    </nav>
  );
}
