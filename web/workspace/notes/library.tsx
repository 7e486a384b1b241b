// Temporary stand-ins for the game-library views while they are being written.
import { useState, type ReactNode } from 'react';
import type { GamePick } from '../../data/gameOps';
import type { GameRecord } from '../../data/records';
import { initialsOf } from '../../data/colors';
import { Modal } from '../frame/Modal';
import { buildAddGameView, type ListedGame } from '../library/addGameModel';

export function GameBadge({ name, color }: { name: string; color: string; size?: 'md' | 'sm'; active?: boolean }) {
  return (
    <span style={{ background: color, color: '#0f172a', fontWeight: 700, padding: 4, borderRadius: 8 }}>
      {initialsOf(name)}
    </span>
  );
}

export function GameRail(props: {
  games: readonly { id: string; name: string; color: string }[];
  activeGameId: string | null;
  overlayActive?: boolean;
  onSelect: (gameId: string) => void;
  onAdd: () => void;
  footer?: ReactNode;
}) {
  return (
    <nav aria-label="Games" style={{ width: 72, display: 'flex', flexDirection: 'column', gap: 8, padding: 8 }}>
      {props.games.map((game) => (
        <button key={game.id} type="button" aria-label={game.name} onClick={() => props.onSelect(game.id)}>
          <GameBadge name={game.name} color={game.color} />
        </button>
      ))}
      <button type="button" aria-label="Add a game" onClick={props.onAdd}>
        +
      </button>
    </nav>
  );
}

export function AddGameDialog(props: { games: readonly ListedGame[]; onChoose: (pick: GamePick) => void; onClose: () => void }) {
  const [value, setValue] = useState('');
  const view = buildAddGameView(value, props.games, [], []);
  return (
    <Modal title="Add a game" onClose={props.onClose}>
      <input aria-label="Search games" value={value} onChange={(event) => setValue(event.target.value)} />
      {view.catalogRows.map(({ item, added }) => (
        <button key={item.slug} type="button" disabled={added} onClick={() => props.onChoose({ slug: item.slug, name: item.name })}>
          {item.name}
        </button>
      ))}
    </Modal>
  );
}

export function GameOptionsMenu({ game, onRemove }: { game: GameRecord; onRemove: () => void }) {
  const [open, setOpen] = useState(false);
  const [confirming, setConfirming] = useState(false);
  return (
    <>
      <button type="button" aria-label="Game options" onClick={() => setOpen(true)}>
        ⋯
      </button>
      {open ? (
        <button type="button" role="menuitem" onClick={() => setConfirming(true)}>
          Remove game…
        </button>
      ) : null}
      {confirming ? (
        <Modal title={`Remove ${game.name}?`} onClose={() => setConfirming(false)}>
          <button type="button" onClick={onRemove}>
            Remove game &amp; notes
          </button>
        </Modal>
      ) : null}
    </>
  );
}

export function GameDetectionPanel(_props: { gameId: string; gameName: string }) {
  return null;
}

export function useHostGameSync(_games: readonly GameRecord[] | undefined): void {}
