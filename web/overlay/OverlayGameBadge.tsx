import { initialsOf } from '../data/colors';
import type { GameRecord } from '../data/records';

/** The current game's initials on its colour. */
export function OverlayGameBadge({ game }: { game: Pick<GameRecord, 'name' | 'color'> }) {
  return (
    <span className="ovl-badge" style={{ background: game.color }} aria-hidden="true">
      {initialsOf(game.name)}
    </span>
  );
}
