import { useCallback, useEffect, useRef, useState, type MouseEvent } from 'react';
import { useAuth } from '../data/auth';
import { LAST_GAME_KEY } from '../data/gameKeyMoves';
import { hostBridge, type Pin } from '../data/host';
import { useFolders, useGames, useNote, useNotes } from '../data/hooks';
import { useLiveContext } from '../data/live/useLiveContext';
import { createNote, setNoteBody } from '../data/noteOps';
import type { EditorSurface } from '../workspace/editor/NoteEditor';
import { LazyNoteEditor } from '../workspace/editor/LazyNoteEditor';
import { TitleField } from '../workspace/editor/TitleField';
import { GameBadge } from '../workspace/library/GameBadge';
import { currentSelection, fallbackGameId, panelContent, panelFill, type PanelContent, type Selection } from './model';
import { OverlayMenu } from './OverlayMenu';
import { PickerDropdown } from './PickerDropdown';
import { failureText, noteForFolder, resolveSelection, selectionForSwitch } from './selection';
import { SearchDialog } from '../workspace/search/SearchDialog';
import { useSearchShortcut } from '../workspace/search/searchIndexSlot';
import { useHandsFree } from './useHandsFree';
import { useHostSettings, useOverlayStatus } from '../data/hostHooks';

export const DEFAULT_OPACITY = 0.92;
const DEFAULT_LOCK_HOTKEY = 'Alt+L';
const DEFAULT_TOGGLE_HOTKEY = 'Alt+N';
const COLOR_MIX = typeof CSS !== 'undefined' && CSS.supports('background', 'color-mix(in srgb, red 50%, transparent)');

// Host calls whose failure the panel does not show: the next status event tells the truth.
const quietly = (call: Promise<unknown>) => void call.catch(() => undefined);

function readLastGame(): string | null {
  try {
    return localStorage.getItem(LAST_GAME_KEY);
  } catch {
    return null;
  }
}

/** The panel inside the overlay window. */
export function OverlayPanel() {
  const auth = useAuth();
  const db = auth.db;
  const status = useOverlayStatus();
  const settings = useHostSettings();
  const [opacity, setOpacity] = useState(DEFAULT_OPACITY);
  const [error, setError] = useState<string | null>(null);
  const [fallback, setFallback] = useState<Selection | null>(null);
  const [searching, setSearching] = useState(false);

  const games = useGames(db);
  const pin = status?.pin ?? null;
  const fallbackGame = fallbackGameId(status !== null, pin, games ?? [], readLastGame());

  useEffect(() => {
    if (!db || !fallbackGame) return;
    let current = true;
    resolveSelection(db, fallbackGame).then(
      (found) => current && setFallback(found && { ...found, tied: false }),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [db, fallbackGame]);

  const selection = currentSelection(pin, fallback, fallbackGame);
  const tied = pin?.tied ?? false;
  const currentGameId = selection?.gameId ?? fallbackGame;
  const currentGame = games?.find((game) => game.id === currentGameId) ?? null;

  useEffect(() => {
    if (!currentGameId) return;
    let current = true;
    hostBridge.getOverlayState(currentGameId).then(
      (saved) => current && setOpacity(saved?.opacity ?? DEFAULT_OPACITY),
      () => current && setOpacity(DEFAULT_OPACITY),
    );
    return () => {
      current = false;
    };
  }, [currentGameId]);

  const folders = useFolders(db, currentGameId);
  const notes = useNotes(db, selection?.folderId);
  const note = useNote(db, selection?.noteId);
  const selectedFolder = folders?.find((folder) => folder.id === selection?.folderId) ?? null;
  const locked = status?.locked ?? false;
  // Nothing is editable until the note's folder (and so the user's role in it) is known.
  const canEdit = selectedFolder !== null && selectedFolder.role !== 'viewer';
  const editable = !locked && canEdit;

  const live = useLiveContext(canEdit);

  const pinWithin = useCallback(
    (folderId: string, noteId: string | null) => {
      if (!currentGameId || !noteId) return;
      quietly(hostBridge.pinOverlay({ gameId: currentGameId, folderId, noteId, tied }));
    },
    [currentGameId, tied],
  );

  const switchGame = useCallback(
    async (gameId: string) => {
      if (!db) return;
      setError(null);
      try {
        localStorage.setItem(LAST_GAME_KEY, gameId);
        const chosen = await selectionForSwitch(db, gameId);
        await hostBridge.pinOverlay({ ...chosen, tied: false });
      } catch (failure) {
        setError(failureText(failure));
      }
    },
    [db],
  );

  const chooseFolder = useCallback(
    async (folderId: string) => {
      const folder = folders?.find((candidate) => candidate.id === folderId);
      if (!db || !folder) return;
      pinWithin(folder.id, await noteForFolder(db, folder));
    },
    [db, folders, pinWithin],
  );

  const chooseNote = useCallback(
    (noteId: string) => {
      if (selection) pinWithin(selection.folderId, noteId);
    },
    [selection, pinWithin],
  );

  const newNote = useCallback(async () => {
    if (!db || !selection) return;
    const created = await createNote(db, selection.folderId);
    pinWithin(selection.folderId, created.id);
  }, [db, selection, pinWithin]);

  const detach = useCallback(() => {
    if (pin) quietly(hostBridge.pinOverlay({ ...pin, tied: false } satisfies Pin));
  }, [pin]);

  const openSearch = useCallback(() => setSearching(true), []);
  useSearchShortcut(openSearch, !locked && db !== null && currentGame !== null);

  const changeOpacity = useCallback(
    (percent: number) => {
      const next = percent / 100;
      setOpacity(next);
      if (currentGameId) quietly(hostBridge.saveOverlayOpacity(currentGameId, next));
    },
    [currentGameId],
  );

  const [surface, setSurface] = useState<EditorSurface | null>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const feedback = useHandsFree({
    surface,
    scroller,
    canEdit,
    notes,
    noteId: selection?.noteId ?? null,
    chooseNote,
  });

  const storeBody = useCallback(
    (noteId: string, text: string) => {
      if (db) void setNoteBody(db, noteId, text);
    },
    [db],
  );

  const content = panelContent({
    authLoading: auth.status === 'loading',
    hasCache: db !== null,
    needsMfa: auth.status === 'needs-mfa',
    games,
    error,
    selection,
    currentGameName: currentGame?.name ?? null,
    folders,
    note,
  });

  const lockHotkey = settings?.lockHotkey ?? DEFAULT_LOCK_HOTKEY;
  const toggleHotkey = settings?.toggleHotkey ?? DEFAULT_TOGGLE_HOTKEY;
  const noGames = !games || games.length === 0;

  const startDrag = (event: MouseEvent<HTMLElement>) => {
    if (event.button !== 0) return;
    if ((event.target as Element).closest('button, select, input, a, [role="listbox"], [role="menu"]')) return;
    event.preventDefault();
    quietly(hostBridge.startDragging());
  };
  const startResize = (event: MouseEvent<HTMLElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    quietly(hostBridge.startResize());
  };

  return (
    <div className={`ovl-frame${locked ? ' is-locked' : ''}`} style={{ background: panelFill(opacity, COLOR_MIX) }}>
      {locked ? (
        <div className="ovl-locked-label">
          <LockIcon />
          <span>
            <kbd>{lockHotkey}</kbd> to unlock
          </span>
        </div>
      ) : (
        <header className="ovl-header" onMouseDown={startDrag}>
          <div className="ovl-row">
            <span className="ovl-grip-icon" aria-hidden="true">
              <GripIcon />
            </span>
            {currentGame && <GameBadge name={currentGame.name} color={currentGame.color} size="sm" active />}
            {tied || noGames ? (
              <span className="ovl-game-name" title={tied ? 'Tied to the game: follows its window' : undefined}>
                {currentGame?.name ?? 'Overlay'}
              </span>
            ) : (
              <PickerDropdown
                label="Game"
                value={currentGameId}
                entries={games.map((game) => ({ id: game.id, label: game.name }))}
                onChoose={(id) => void switchGame(id)}
              />
            )}
            <span className="ovl-spacer" />
            {currentGame && (
              <button
                type="button"
                className="ovl-icon-button"
                aria-label="Search"
                title={`Search the notes of ${currentGame.name} (Ctrl+K)`}
                onClick={openSearch}
              >
                <SearchIcon />
              </button>
            )}
            <OverlayMenu
              opacity={opacity}
              onOpacity={changeOpacity}
              lockHotkey={lockHotkey}
              toggleHotkey={toggleHotkey}
              onNewNote={selection && selectedFolder && canEdit ? () => void newNote() : undefined}
              onDetach={tied && selection ? detach : undefined}
              onLock={() => quietly(hostBridge.setOverlayLocked(true))}
              onHide={() => quietly(hostBridge.setOverlayVisible(false))}
              onClose={() => quietly(hostBridge.closeOverlay())}
            />
          </div>
          {selection && folders && folders.length > 0 && (
            <div className="ovl-row">
              <PickerDropdown
                label="Folder"
                value={selection.folderId}
                entries={folders.map((folder) => ({ id: folder.id, label: `${folder.icon ?? '📁'} ${folder.name}` }))}
                onChoose={(id) => void chooseFolder(id)}
              />
              <PickerDropdown
                label="Note"
                value={selection.noteId}
                entries={(notes ?? []).map((entry) => ({ id: entry.id, label: entry.title.trim() || 'Untitled' }))}
                onChoose={chooseNote}
              />
            </div>
          )}
        </header>
      )}
      <div className="ovl-body" ref={scroller}>
        {content.kind === 'note' && db && note && (
          <div className="ovl-note">
            <TitleField
              key={note.id}
              db={db}
              noteId={note.id}
              title={note.title}
              editable={editable}
              className="ovl-title"
            />
            <LazyNoteEditor
              db={db}
              noteId={note.id}
              editable={editable}
              seedText={note.body}
              neverSynced={note.synced === 0}
              live={live}
              onText={storeBody}
              onSurface={setSurface}
            />
          </div>
        )}
        {content.kind === 'message' && (
          <PanelMessage
            content={content}
            onOpenMain={() => quietly(hostBridge.openMain())}
            onNewNote={() => currentGameId && void switchGame(currentGameId)}
            onCloseOverlay={() => quietly(hostBridge.closeOverlay())}
          />
        )}
      </div>
      {searching && db && currentGame && !locked && (
        <SearchDialog
          db={db}
          gameId={currentGame.id}
          gameName={currentGame.name}
          onChoose={({ folderId, noteId }) => pinWithin(folderId, noteId)}
          onClose={() => setSearching(false)}
        />
      )}
      {feedback && (
        <div key={feedback.serial} className="ovl-feedback" role="status" data-testid="hands-free-feedback">
          {feedback.text}
        </div>
      )}
      {!locked && (
        <button
          type="button"
          className="ovl-resize"
          aria-label="Resize overlay"
          title="Drag to resize"
          onMouseDown={startResize}
        >
          <ResizeIcon />
        </button>
      )}
    </div>
  );
}

const ACTION_LABELS = {
  'open-main': 'Open main window',
  'new-note': 'New note',
  'close-overlay': 'Close overlay',
} as const;

function PanelMessage(props: {
  content: Extract<PanelContent, { kind: 'message' }>;
  onOpenMain: () => void;
  onNewNote: () => void;
  onCloseOverlay: () => void;
}) {
  const { text, action } = props.content;
  const run = { 'open-main': props.onOpenMain, 'new-note': props.onNewNote, 'close-overlay': props.onCloseOverlay };
  return (
    <div className="ovl-message" role="status">
      <MonitorIcon />
      <p>{text}</p>
      {action && (
        <button type="button" className="btn" onClick={run[action]}>
          {ACTION_LABELS[action]}
        </button>
      )}
    </div>
  );
}

function LockIcon() {
  return (
    <svg
      width="12"
      height="12"
      viewBox="0 0 16 16"
      aria-hidden="true"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.6"
    >
      <rect x="3" y="7" width="10" height="7" rx="1.5" />
      <path d="M5.5 7V5a2.5 2.5 0 0 1 5 0v2" />
    </svg>
  );
}

function GripIcon() {
  return (
    <svg width="10" height="16" viewBox="0 0 10 16" fill="currentColor">
      {[3, 8, 13].flatMap((y) => [
        <circle key={`a${y}`} cx="3" cy={y} r="1.3" />,
        <circle key={`b${y}`} cx="7" cy={y} r="1.3" />,
      ])}
    </svg>
  );
}

function ResizeIcon() {
  return (
    <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true" stroke="currentColor" strokeWidth="1.4">
      <path d="M11 4 4 11M11 8 8 11" />
    </svg>
  );
}

function SearchIcon() {
  return (
    <svg
      width="14"
      height="14"
      viewBox="0 0 24 24"
      aria-hidden="true"
      fill="none"
      stroke="currentColor"
      strokeWidth="2"
      strokeLinecap="round"
    >
      <circle cx="11" cy="11" r="7" />
      <path d="M21 21l-4.3-4.3" />
    </svg>
  );
}

function MonitorIcon() {
  return (
    <svg
      width="28"
      height="28"
      viewBox="0 0 24 24"
      aria-hidden="true"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.5"
    >
      <rect x="3" y="4" width="18" height="12" rx="2" />
      <path d="M8 20h8M12 16v4" />
    </svg>
  );
}
