import { useState } from 'react';
import type { GamePick } from '../../data/gameOps';
import { colorFor } from '../../data/colors';
import { Modal } from '../frame/Modal';
import { buildAddGameView, pickForDirectoryEntry, type ListedGame } from './addGameModel';
import type { CatalogGame } from './catalog';
import { directoryCloud } from './directoryCloud';
import { GameBadge } from './GameBadge';
import type { DirectoryCloud, DirectoryEntry } from './streamingDirectory';
import { useDirectorySearch, useStreamingDirectory } from './useStreamingDirectory';
import './addGameDialog.css';

export interface AddGameDialogProps {
  /** The games already listed, for the "Added" markers. */
  games: readonly ListedGame[];
  /** The chosen game: a catalogue entry (slug and name) or a custom name; pass it to `addGame`. */
  onChoose: (pick: GamePick) => void;
  onClose: () => void;
  /** The directory port; the page's own by default (none in builds without a cloud service). */
  cloud?: DirectoryCloud | null;
}

function SearchIcon() {
  return (
    <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
      <circle cx="11" cy="11" r="6.5" fill="none" stroke="currentColor" strokeWidth="2" />
      <path d="m16 16 4.5 4.5" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
    </svg>
  );
}

function Tick() {
  return (
    <svg className="add-game-tick" viewBox="0 0 24 24" width="16" height="16" aria-hidden="true">
      <path
        d="m5 12.5 4.5 4.5L19 7.5"
        fill="none"
        stroke="currentColor"
        strokeWidth="2.6"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

function AddedMark() {
  return (
    <span className="add-game-added">
      <Tick />
      Added
    </span>
  );
}

const toPick = (game: { slug?: string | null; name: string }): GamePick =>
  game.slug ? { slug: game.slug, name: game.name } : { name: game.name };

/** The "Add a game" dialog: the catalogue, the streaming directory and any name typed. */
export function AddGameDialog({ games, onChoose, onClose, cloud: givenCloud }: AddGameDialogProps) {
  const cloud = givenCloud === undefined ? directoryCloud() : givenCloud;
  const [value, setValue] = useState('');
  const query = value.trim().toLowerCase();
  const directory = useStreamingDirectory(cloud);
  const remote = useDirectorySearch(cloud, query);
  const view = buildAddGameView(value, games, directory, remote);

  const choose = (pick: GamePick) => {
    setValue('');
    onChoose(pick);
  };
  const close = () => {
    setValue('');
    onClose();
  };
  const chooseCatalog = (game: CatalogGame) => choose({ slug: game.slug, name: game.name });
  const chooseEntry = (entry: DirectoryEntry) => {
    const pick = pickForDirectoryEntry(entry);
    choose(toPick(pick.kind === 'catalog' ? pick : { name: pick.name }));
  };

  return (
    <Modal title="Add a game" onClose={close}>
      <div className="add-game">
        <div className="add-game-search">
          <label className="add-game-field">
            <SearchIcon />
            <input
              className="input"
              type="text"
              value={value}
              onChange={(event) => setValue(event.target.value)}
              placeholder="Search games, or type any name…"
              aria-label="Search games"
              autoComplete="off"
              spellCheck={false}
            />
          </label>
        </div>

        {view.popular ? (
          <section aria-labelledby="add-game-popular">
            <h3 id="add-game-popular" className="add-game-heading">
              Popular on Twitch
            </h3>
            <ul className="add-game-grid">
              {view.popular.map(({ item, added }) => (
                <li key={item.id}>
                  <button
                    type="button"
                    className={added ? 'add-game-tile added' : 'add-game-tile'}
                    disabled={added}
                    onClick={() => chooseEntry(item)}
                  >
                    <span className="add-game-art">
                      {item.boxArt ? <img src={item.boxArt} alt="" loading="lazy" draggable={false} /> : null}
                      {added ? <Tick /> : null}
                    </span>
                    <span className="add-game-tile-name">{item.name}</span>
                  </button>
                </li>
              ))}
            </ul>
          </section>
        ) : (
          <ul className="add-game-rows">
            {view.catalogRows.map(({ item, added }) => (
              <li key={item.slug}>
                <button type="button" className="add-game-row" disabled={added} onClick={() => chooseCatalog(item)}>
                  <GameBadge name={item.name} color={colorFor(item.slug)} size="sm" cloud={cloud} />
                  <span className="add-game-row-name">{item.name}</span>
                  {added ? <AddedMark /> : null}
                </button>
              </li>
            ))}
          </ul>
        )}

        {view.moreGames.length > 0 ? (
          <section aria-labelledby="add-game-more">
            <h3 id="add-game-more" className="add-game-heading">
              More games
            </h3>
            <ul className="add-game-rows">
              {view.moreGames.map(({ item, added }) => (
                <li key={item.id}>
                  <button type="button" className="add-game-row" disabled={added} onClick={() => chooseEntry(item)}>
                    <span className="add-game-thumb">
                      {item.boxArt ? <img src={item.boxArt} alt="" loading="lazy" draggable={false} /> : null}
                    </span>
                    <span className="add-game-row-name">{item.name}</span>
                    {added ? <AddedMark /> : null}
                  </button>
                </li>
              ))}
            </ul>
          </section>
        ) : null}

        {view.notInList ? <p className="add-game-none muted">Not in our list yet. Add it as a custom game:</p> : null}

        {view.customName !== null ? (
          <button
            type="button"
            className="add-game-row add-game-custom"
            onClick={() => choose({ name: view.customName! })}
          >
            <span className="add-game-custom-plus" aria-hidden="true">
              +
            </span>
            <span className="add-game-custom-text">
              <span className="add-game-row-name">Add “{view.customName}”</span>
              <span className="faint">Custom game</span>
            </span>
          </button>
        ) : null}
      </div>
    </Modal>
  );
}
