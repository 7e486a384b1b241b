import { useState, type FormEvent, type KeyboardEvent } from 'react';
import { createFolder, DEFAULT_FOLDER_NAME, FOLDER_NAME_MAX, isSharedWithMe } from '../../data/folderOps';
import { currentUserId, type LocalCache } from '../../data/localCache';
import type { FolderRecord, GameRecord } from '../../data/records';
import { EmptyState } from './EmptyState';
import { folderIcon } from './folderIcons';
import { Icon } from './icons';
import { GameBadge } from '../library/GameBadge';
import { GameOptionsMenu } from '../library/GameOptionsMenu';
import type { Selection } from './selection';
import { SyncFooter } from './SyncFooter';
import type { Navigate } from './useSelection';

interface FoldersColumnProps {
  db: LocalCache;
  games: readonly GameRecord[];
  game: GameRecord | undefined;
  folders: readonly FolderRecord[] | undefined;
  selection: Selection;
  narrow: boolean;
  navigate: Navigate;
  onAddGame: () => void;
  onOpenDrawer: (folderId: string) => void;
  onSearch: () => void;
}

export function FoldersColumn(props: FoldersColumnProps) {
  const { db, games, game, folders, selection, narrow, navigate, onAddGame, onOpenDrawer, onSearch } = props;
  const [creating, setCreating] = useState(false);

  const body = () => {
    if (games.length === 0) {
      return (
        <EmptyState
          title="Add your first game"
          text="Each game gets its own folders and notes. Pick from the list or add any game by name."
          action={
            <button type="button" className="btn btn-primary" onClick={onAddGame} elementtiming="library-usable">
              <Icon name="plus" /> Add a game
            </button>
          }
        />
      );
    }
    if (!game || !folders) return null;
    const userId = currentUserId();
    return (
      <>
        <div className="ws-column-header">
          <h2 className="ws-game-name">{game.name}</h2>
          <button
            type="button"
            className="ws-icon-button"
            aria-label="Search notes"
            title="Search notes (Ctrl+K)"
            onClick={onSearch}
          >
            <Icon name="search" />
          </button>
          <GameOptionsMenu game={game} db={db} onRemoved={() => navigate({ g: null, f: null, n: null })} />
        </div>
        <div className="ws-scroll">
          {folders.length > 0 ? (
            <ul className="ws-list" aria-label="Folders">
              {folders.map((folder) => (
                <li key={folder.id} className="ws-folder-row">
                  <button
                    type="button"
                    className="ws-row-main"
                    aria-current={folder.id === selection.f ? 'true' : undefined}
                    onClick={() => navigate({ g: game.id, f: folder.id, n: null })}
                  >
                    <span className="ws-folder-icon" aria-hidden="true">
                      {folderIcon(folder.icon)}
                    </span>
                    <span className="ws-row-name">{folder.name}</span>
                    {isSharedWithMe(folder, userId) ? (
                      <span className="ws-shared" role="img" aria-label="Shared with you">
                        <Icon name="people" size={14} />
                      </span>
                    ) : null}
                  </button>
                  <button
                    type="button"
                    className="ws-row-settings"
                    aria-label={`Settings for ${folder.name}`}
                    title="Folder settings & sharing"
                    onClick={() => onOpenDrawer(folder.id)}
                  >
                    <Icon name="gear" size={14} />
                  </button>
                </li>
              ))}
            </ul>
          ) : null}
          {creating ? (
            <NewFolderForm
              onCancel={() => setCreating(false)}
              onCreate={async (name) => {
                setCreating(false);
                const folder = await createFolder(db, game.id, name);
                navigate({ g: game.id, f: folder.id, n: null });
              }}
            />
          ) : folders.length === 0 ? (
            <EmptyState
              title="No folders yet"
              text="Create one to start taking notes, or to invite your squad later."
              action={
                <button type="button" className="btn btn-primary" onClick={() => setCreating(true)}>
                  <Icon name="plus" /> New folder
                </button>
              }
            />
          ) : (
            <button type="button" className="ws-new-row" onClick={() => setCreating(true)}>
              <Icon name="plus" /> New folder
            </button>
          )}
        </div>
      </>
    );
  };

  return (
    <section className="ws-column ws-folders" aria-label="Folders column">
      {narrow && games.length > 0 ? (
        <GameChips games={games} activeGameId={selection.g} navigate={navigate} onAddGame={onAddGame} />
      ) : null}
      <div className="ws-column-body">{body()}</div>
      <SyncFooter />
    </section>
  );
}

function NewFolderForm({ onCreate, onCancel }: { onCreate: (name: string) => void; onCancel: () => void }) {
  const [name, setName] = useState('');
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onCreate(name.trim() || DEFAULT_FOLDER_NAME);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.stopPropagation();
      onCancel();
    }
  };
  return (
    <form className="ws-new-folder" onSubmit={submit}>
      <input
        className="input"
        autoFocus
        value={name}
        maxLength={FOLDER_NAME_MAX}
        placeholder="e.g. Raid prep, Builds, Team strats"
        aria-label="Folder name"
        onChange={(event) => setName(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="ws-form-buttons">
        <button type="submit" className="btn btn-primary">
          Create
        </button>
        <button type="button" className="btn" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </form>
  );
}

interface GameChipsProps {
  games: readonly GameRecord[];
  activeGameId: string | null;
  navigate: Navigate;
  onAddGame: () => void;
}

/** The narrow screen's stand-in for the game rail. */
function GameChips({ games, activeGameId, navigate, onAddGame }: GameChipsProps) {
  return (
    <div className="ws-chips" role="toolbar" aria-label="Games">
      {games.map((game) => (
        <button
          key={game.id}
          type="button"
          className={game.id === activeGameId ? 'ws-chip active' : 'ws-chip'}
          aria-pressed={game.id === activeGameId}
          onClick={() => navigate({ g: game.id, f: null, n: null })}
        >
          <GameBadge name={game.name} color={game.color} size="sm" active={game.id === activeGameId} />
          <span>{game.name}</span>
        </button>
      ))}
      <button type="button" className="ws-chip ws-chip-add" onClick={onAddGame}>
        <Icon name="plus" /> Game
      </button>
    </div>
  );
}
