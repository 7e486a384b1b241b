import { useCallback, useEffect, useState } from 'react';
import { useAuth } from '../../data/auth';
import type { GamePick } from '../../data/gameOps';
import { useFolder, useFolders, useGames, useNotes } from '../../data/hooks';
import { isLive } from '../../data/listOrder';
import type { LocalCache } from '../../data/localCache';
import type { FolderRecord, GameRecord } from '../../data/records';
import { AppPageGate } from '../account/AppPageGate';
import { addChosenGame } from '../library/addChosenGame';
import { AddGameDialog } from '../library/AddGameDialog';
import { GameRail } from '../library/GameRail';
import { useHostGameSync } from '../library/useHostGameSync';
import { FolderDrawer, type DrawerTab } from './FolderDrawer';
import { FoldersColumn } from './FoldersColumn';
import { GuestImportPrompt } from './GuestImportPrompt';
import { columnsFor } from './layout';
import { NoteColumn } from './NoteColumn';
import { NotesColumn } from './NotesColumn';
import { LAST_GAME_KEY } from '../../data/gameKeyMoves';
import { readPendingInvite } from '../../data/sharing';
import { followFolderGame, repairSelection, viewOf, type Selection } from './selection';
import { useSelection, type Navigate } from './useSelection';
import { useWidth } from './useWidth';
import './notes.css';
import { SearchDialog } from '../search/SearchDialog';
import { useSearchShortcut, useWarmSearchIndex } from '../search/searchIndexSlot';
import { useWarmNoteEditor } from '../editor/LazyNoteEditor';

function readStorage(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStorage(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Storage may be full or switched off; the last game is only a convenience.
  }
}

/** The notes workspace of "/app/": games, folders, notes and the open note. */
export function Dashboard() {
  return (
    <AppPageGate>
      <SignedInOrGuestWorkspace />
    </AppPageGate>
  );
}

function SignedInOrGuestWorkspace() {
  const auth = useAuth();
  return auth.db ? <Workspace db={auth.db} signedIn={auth.status === 'signed-in'} /> : null;
}

function Workspace({ db, signedIn }: { db: LocalCache; signedIn: boolean }) {
  const [selection, navigate] = useSelection();
  const [adding, setAdding] = useState(false);
  const [drawerFolderId, setDrawerFolderId] = useState<string | null>(null);
  const [drawerTab, setDrawerTab] = useState<DrawerTab>('general');
  const [searching, setSearching] = useState(false);
  const openSearch = useCallback(() => setSearching(true), []);
  useSearchShortcut(openSearch);
  useWarmSearchIndex(db);
  // Once a folder is open, a note is a click away; before that nothing can be edited.
  useWarmNoteEditor(selection.f !== null);
  const width = useWidth();

  const games = useGames(db);
  const folders = useFolders(db, selection.g);
  const folder = useFolder(db, selection.f);
  const notes = useNotes(db, selection.f);
  useHostGameSync(games);

  useStartParameters(selection, navigate, setAdding, signedIn);
  useSelectionRepair(db, selection, navigate, games, folders);

  const chooseGame = useCallback(
    async (pick: GamePick) => {
      const game = await addChosenGame(db, pick);
      setAdding(false);
      navigate({ g: game.id, f: null, n: null });
    },
    [db, navigate],
  );

  if (!games) return null;
  const game = games.find((entry) => entry.id === selection.g);
  const columns = columnsFor(width, viewOf(selection), games.length > 0);
  const drawerFolder = drawerFolderId ? folders?.find((entry) => entry.id === drawerFolderId) : undefined;

  return (
    <div className={`ws ws-${width}${games.length === 0 ? ' ws-no-games' : ''}`}>
      {columns.rail ? (
        <GameRail
          games={games}
          activeGameId={selection.g}
          onSelect={(gameId) => navigate({ g: gameId, f: null, n: null })}
          onAdd={() => setAdding(true)}
        />
      ) : null}
      {columns.folders ? (
        <FoldersColumn
          db={db}
          games={games}
          game={game}
          folders={folders}
          selection={selection}
          narrow={width === 'narrow'}
          navigate={navigate}
          onAddGame={() => setAdding(true)}
          onOpenDrawer={setDrawerFolderId}
          onSearch={openSearch}
        />
      ) : null}
      {columns.notes && game ? (
        <NotesColumn
          key={selection.f ?? ''}
          db={db}
          gameId={game.id}
          hasFolders={(folders?.length ?? 0) > 0}
          folder={folder}
          notes={notes}
          selection={selection}
          narrow={width === 'narrow'}
          navigate={navigate}
          onOpenDrawer={setDrawerFolderId}
        />
      ) : null}
      {columns.note && game ? (
        <NoteColumn
          db={db}
          gameId={game.id}
          folder={folder}
          notes={notes}
          selection={selection}
          wide={width === 'wide'}
          navigate={navigate}
        />
      ) : null}
      {adding ? (
        <AddGameDialog games={games} onChoose={(pick) => void chooseGame(pick)} onClose={() => setAdding(false)} />
      ) : null}
      {searching ? (
        <SearchDialog
          db={db}
          onChoose={({ gameId, folderId, noteId }) => navigate({ g: gameId, f: folderId, n: noteId })}
          onClose={() => setSearching(false)}
        />
      ) : null}
      {signedIn ? <GuestImportPrompt db={db} /> : null}
      {drawerFolder ? (
        <FolderDrawer
          db={db}
          folder={drawerFolder}
          game={game}
          tab={drawerTab}
          onTab={setDrawerTab}
          onClose={() => setDrawerFolderId(null)}
          onGone={() => {
            setDrawerFolderId(null);
            navigate({ g: drawerFolder.gameId, f: null, n: null });
          }}
        />
      ) : null}
    </div>
  );
}

/** "add=1" opens the add-game dialog once; a signed-in user with a pending invite goes to the join page. */
function useStartParameters(
  selection: Selection,
  navigate: Navigate,
  setAdding: (open: boolean) => void,
  signedIn: boolean,
): void {
  useEffect(() => {
    if (new URLSearchParams(window.location.search).get('add') === '1') {
      setAdding(true);
      navigate(selection, { replace: true });
    }
    // Only the address the page was opened with counts.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    if (signedIn && readPendingInvite()) window.location.replace('/app/join/');
  }, [signedIn]);
}

/** Keeps the selection pointing at listed games and folders, and remembers the game. */
function useSelectionRepair(
  db: LocalCache,
  selection: Selection,
  navigate: Navigate,
  games: readonly GameRecord[] | undefined,
  folders: readonly FolderRecord[] | undefined,
): void {
  useEffect(() => {
    const next = repairSelection(selection, {
      games: games?.map((game) => game.id),
      folders: folders?.map((folder) => folder.id),
      lastGame: readStorage(LAST_GAME_KEY),
    });
    if (!next) return;
    let active = true;
    void (async () => {
      if (await stillStored(db, selection, next)) return;
      const folder = selection.f ? await db.folders.get(selection.f) : undefined;
      const moved = followFolderGame(selection, folder?.gameId, games?.map((game) => game.id) ?? []);
      if (active) navigate(moved ?? next, { replace: true });
    })();
    return () => {
      active = false;
    };
  }, [db, selection, navigate, games, folders]);

  useEffect(() => {
    if (selection.g) writeStorage(LAST_GAME_KEY, selection.g);
  }, [selection.g]);
}

/**
 * Whether what a repair would drop is in fact still stored: a game or folder
 * created a moment ago is selected before the live lists have caught up.
 */
async function stillStored(db: LocalCache, current: Selection, next: Selection): Promise<boolean> {
  if (current.g && next.g !== current.g) {
    const game = await db.games.get(current.g);
    return game !== undefined && isLive(game);
  }
  if (current.f && next.f !== current.f) {
    const folder = await db.folders.get(current.f);
    return folder !== undefined && isLive(folder) && folder.gameId === current.g;
  }
  return false;
}
