import { useState } from 'react';
import { initialsOf } from '../../data/colors';
import type { DirectoryCloud } from './streamingDirectory';
import { useBoxArt } from './useBoxArt';
import './gameBadge.css';

export interface GameBadgeProps {
  name: string;
  color: string;
  size?: 'md' | 'sm';
  active?: boolean;
  /** The directory port for box art; the page's own by default. */
  cloud?: DirectoryCloud | null;
}

/** A game's square: its box art when one is known and loads, else its initials on its colour. */
export function GameBadge({ name, color, size = 'md', active = false, cloud }: GameBadgeProps) {
  const art = useBoxArt(name, cloud);
  const [failed, setFailed] = useState<string | null>(null);
  const showArt = art !== null && art !== failed;
  const classes = ['game-badge', `game-badge-${size}`, active ? 'active' : ''].filter(Boolean).join(' ');
  return (
    <span
      className={classes}
      style={{ backgroundColor: color }}
      aria-hidden="true"
      data-art={showArt ? 'image' : 'initials'}
    >
      {showArt ? (
        <img src={art} alt="" draggable={false} onError={() => setFailed(art)} />
      ) : (
        <span className="game-badge-initials">{initialsOf(name)}</span>
      )}
    </span>
  );
}
