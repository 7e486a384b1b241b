import { useEffect, useMemo, useState } from 'react';
import { colorFor } from '../../data/colors';
import { useFolder, useGames, useNote } from '../../data/hooks';
import { hostBridge, type OverlayStatus, type RunningGame } from '../../data/host';
import type { LocalCache } from '../../data/localCache';
import type { GameRecord } from '../../data/records';
import { GameBadge } from '../library/GameBadge';
import { addDetectedGame, failureText } from './addDetectedGame';
import { useInHost, useOverlayStatus } from '../../data/hostHooks';
import { useHotkeyTexts } from './hostState';
import { GamepadIcon, PinIcon, PlusIcon, WarningIcon } from './icons';
import { matchRunningGame, selectRunningKey } from './model';
import { FOLDER_ICON, noteLabel, PinChooser } from './PinChooser';
import './overlayControl.css';

export interface OverlayControlProps {
  db: LocalCache | null;
  /** The game whose running entry to preselect (the page's "g" parameter). */
  queryGameId: string | null;
}

/** The overlay control page's column: the desktop-app card outside the host, the overlay's controls inside. */
export function OverlayControl({ db, queryGameId }: OverlayControlProps) {
  const host = useInHost();
  if (host === null) return null;
  if (!host) return <NeedsDesktopApp />;
  return <OverlayControls db={db} queryGameId={queryGameId} />;
}

function NeedsDesktopApp() {
  return (
    <section className="card overlay-card overlay-needs-app">
      <GamepadIcon size={32} className="overlay-needs-app-icon" />
      <h2>The overlay needs the desktop app</h2>
      <p className="muted">
        It spots which of your games is running and pins a note on top of it, with hotkeys to show, hide and lock it.
      </p>
      <a className="btn btn-primary" href="/download/">
        Get the desktop app
      </a>
    </section>
  );
}

function OverlayControls({ db, queryGameId }: OverlayControlProps) {
  const status = useOverlayStatus();
  const hotkeys = useHotkeyTexts();
  const games = useGames(db);
  return (
    <>
      <header className="overlay-heading">
        <h1>Overlay</h1>
        <p className="muted">
          Show any note on top of your screen, or pin it to a running game. <kbd>{hotkeys.toggleHotkey}</kbd>{' '}
          shows/hides, <kbd>{hotkeys.lockHotkey}</kbd> locks it so clicks go through.
        </p>
      </header>
      {status?.exclusiveFullscreen && (
        <section className="card overlay-warning" role="alert">
          <WarningIcon size={22} className="overlay-warning-icon" />
          <p>
            <strong>Your game is in exclusive fullscreen.</strong> Windows draws it above every other window, so the
            overlay can't show. Switch the game's display mode to <strong>Borderless</strong> (or Windowed Fullscreen)
            and the overlay appears.
          </p>
        </section>
      )}
      {status?.pin && <PinnedCard db={db} status={status} games={games ?? []} />}
      {status && games && games.length > 0 && <FreeOverlayCard db={db} status={status} games={games} />}
      <section className="card overlay-card">
        <h2>Pin to a running game</h2>
        <p className="muted">The overlay sits inside the game window and only shows while you're in the game.</p>
        <RunningGames db={db} status={status} games={games} queryGameId={queryGameId} />
      </section>
    </>
  );
}

function PinnedCard({
  db,
  status,
  games,
}: {
  db: LocalCache | null;
  status: OverlayStatus;
  games: readonly GameRecord[];
}) {
  const pin = status.pin!;
  const game = games.find((candidate) => candidate.id === pin.gameId);
  const folder = useFolder(db, pin.folderId);
  const note = useNote(db, pin.noteId);
  return (
    <section className="card overlay-card overlay-pinned" aria-label="Pinned note">
      <PinIcon size={20} className="overlay-pinned-icon" />
      <div className="overlay-pinned-body">
        <p className="overlay-caption">{pin.tied ? `Pinned to ${game?.name ?? 'the game'}` : 'In the overlay'}</p>
        <p className="overlay-pinned-title">{noteLabel(note?.title ?? '')}</p>
        <p className="muted">
          {game?.name ?? 'Game'} · {folder?.icon ?? FOLDER_ICON} {folder?.name ?? 'Folder'}
        </p>
      </div>
      <div className="overlay-pinned-actions">
        {!status.visible && (
          <button
            type="button"
            className="btn btn-primary"
            onClick={() => void hostBridge.setOverlayVisible(true).catch(() => {})}
          >
            Show
          </button>
        )}
        <button type="button" className="btn" onClick={() => void hostBridge.closeOverlay().catch(() => {})}>
          Close overlay
        </button>
      </div>
    </section>
  );
}

function FreeOverlayCard({
  db,
  status,
  games,
}: {
  db: LocalCache | null;
  status: OverlayStatus;
  games: readonly GameRecord[];
}) {
  const [chosen, setChosen] = useState(() => (status.pin && !status.pin.tied ? status.pin.gameId : games[0]!.id));
  const gameId = games.some((game) => game.id === chosen) ? chosen : games[0]!.id;
  return (
    <section className="card overlay-card">
      <h2>Free overlay</h2>
      <p className="muted">Not tied to a game: stays on top of everything and you can move it anywhere.</p>
      <label className="pin-chooser-field">
        <span className="pin-chooser-label">Game</span>
        <select className="input" value={gameId} onChange={(event) => setChosen(event.target.value)}>
          {games.map((game) => (
            <option key={game.id} value={game.id}>
              {game.name}
            </option>
          ))}
        </select>
      </label>
      <PinChooser key={gameId} db={db} gameId={gameId} status={status} tied={false} />
    </section>
  );
}

interface RunningGamesProps {
  db: LocalCache | null;
  status: OverlayStatus | null;
  games: readonly GameRecord[] | undefined;
  queryGameId: string | null;
}

function RunningGames({ db, status, games, queryGameId }: RunningGamesProps) {
  const running = status?.running;
  const [selected, setSelected] = useState<string | null>(null);
  const keys = running ? JSON.stringify(running.map((entry) => entry.key)) : null;
  useEffect(() => {
    if (running) setSelected((previous) => selectRunningKey(previous, running, queryGameId));
    // The list's keys decide; a new array with the same entries changes nothing.
  }, [keys, queryGameId]);

  if (!status || !running || !games) return <p className="muted">Looking for games…</p>;
  if (running.length === 0) {
    return (
      <div className="overlay-no-game">
        <p>No game running.</p>
        <p className="muted">
          Start a game and it shows up here within a few seconds. Games on Twitch's top list and every game in your list
          are recognised.
        </p>
      </div>
    );
  }
  return (
    <ul className="overlay-running">
      {running.map((entry) => (
        <RunningRow
          key={entry.key}
          db={db}
          entry={entry}
          status={status}
          games={games}
          selected={entry.key === selected}
          onSelect={() => setSelected(entry.key)}
        />
      ))}
    </ul>
  );
}

interface RunningRowProps {
  db: LocalCache | null;
  entry: RunningGame;
  status: OverlayStatus;
  games: readonly GameRecord[];
  selected: boolean;
  onSelect: () => void;
}

function RunningRow({ db, entry, status, games, selected, onSelect }: RunningRowProps) {
  const match = useMemo(() => matchRunningGame(entry, games), [entry, games]);
  const pinned = match !== undefined && status.pin?.gameId === match.id;
  // The game joins the list before its note is pinned; the add box stays
  // until the whole addition has finished, so that a failure can be shown.
  const [adding, setAdding] = useState<AddState>({ working: false, error: null });
  const showAddBox = !match || adding.working || adding.error !== null;
  return (
    <li className={selected ? 'overlay-running-entry selected' : 'overlay-running-entry'}>
      <button type="button" className="overlay-running-row" aria-pressed={selected} onClick={onSelect}>
        <GameBadge name={entry.name} color={match?.color ?? colorFor(entry.slug ?? entry.name)} size="sm" />
        <span className="overlay-running-text">
          <span className="overlay-running-name">Detected: {entry.name}</span>
          {!match && <span className="faint">Not in your games yet</span>}
        </span>
        {pinned && (
          <span className="overlay-running-pinned">
            <PinIcon size={14} />
            Pinned
          </span>
        )}
      </button>
      {selected &&
        (match && !showAddBox ? (
          <PinChooser key={match.id} db={db} gameId={match.id} status={status} tied />
        ) : (
          <AddDetectedGame db={db} entry={entry} state={adding} onState={setAdding} />
        ))}
    </li>
  );
}

interface AddState {
  working: boolean;
  error: string | null;
}

interface AddDetectedGameProps {
  db: LocalCache | null;
  entry: RunningGame;
  state: AddState;
  onState: (state: AddState) => void;
}

function AddDetectedGame({ db, entry, state, onState }: AddDetectedGameProps) {
  const add = async () => {
    if (!db) return;
    onState({ working: true, error: null });
    try {
      const pin = await addDetectedGame(db, entry);
      await hostBridge.pinOverlay(pin);
      onState({ working: false, error: null });
    } catch (failure) {
      onState({ working: false, error: failureText(failure) });
    }
  };
  return (
    <div className="overlay-add-game">
      <p className="muted">Add {entry.name} to your games and pin a new note to the overlay.</p>
      <button type="button" className="btn btn-primary" disabled={state.working || !db} onClick={() => void add()}>
        <PlusIcon size={16} />
        {state.working ? 'Adding…' : `Add ${entry.name}`}
      </button>
      {state.error && <p className="error-text overlay-add-error">{state.error}</p>}
    </div>
  );
}
