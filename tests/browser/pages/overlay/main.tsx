// Test page for the overlay page: the real page inside a scripted stand-in
// for the desktop shell (window.overlayHost), with window.overlayBench to put games,
// folders and notes into the guest cache and read them back.
import type { HandsFreeAction, OverlayStatus, SavedOverlayState, Settings } from '../../../../web/data/host';
import { createHostStandIn, type StandInCall } from '../../../../web/data/hostStandIn';
import { GUEST_CACHE_NAME, openCache } from '../../../../web/data/localCache';
import { addGame } from '../../../../web/data/gameOps';
import { createFolder } from '../../../../web/data/folderOps';
import { createNote, deleteNote } from '../../../../web/data/noteOps';
import type { FolderRole, NoteRecord } from '../../../../web/data/records';
import { OverlayPage } from '../../../../web/overlay/OverlayPage';
import { mount } from '../../../../web/pages/mount';
import '../../../../web/theme.css';

interface OverlayHost {
  /** Commands the page sent with their arguments, in order. */
  calls: StandInCall[];
  status: OverlayStatus;
  settings: Settings;
  saved: Record<string, SavedOverlayState>;
  /** Window operations the page started ("startDragging", "startResize"). */
  windowOps: string[];
  /** Changes the status and sends it as the host does after every change. */
  update(patch: Partial<OverlayStatus>): void;
  /** Sends a hands-free action as the host does when its hotkey is pressed. */
  handsFree(action: HandsFreeAction): void;
}

interface SeedGame {
  name: string;
  folders: { name: string; role?: FolderRole; notes: string[] }[];
}

interface Bench {
  /** Adds the games with their folders and notes; answers their ids in the same shape. */
  seed(games: SeedGame[]): Promise<{ id: string; folders: { id: string; notes: string[] }[] }[]>;
  note(id: string): Promise<NoteRecord | undefined>;
  deleteNote(id: string): Promise<void>;
}

declare global {
  interface Window {
    overlayHost: OverlayHost;
    overlayBench: Bench;
    /** Set by the test before the page's scripts run: the host's state at start. */
    overlayHostSetup?: Partial<Pick<OverlayHost, 'status' | 'settings' | 'saved'>>;
  }
}

const params = new URLSearchParams(location.search);
// Every command is answered by `answer` below; an unexpected one is refused.
const standIn = createHostStandIn({
  label: 'overlay',
  answers: new Proxy({}, { get: (_, command: string) => (args: Record<string, unknown>) => answer(command, args) }),
});

const fakeHost: OverlayHost = {
  calls: standIn.calls,
  status: {
    visible: true,
    locked: false,
    gameId: null,
    detected: null,
    running: [],
    pin: null,
    exclusiveFullscreen: false,
  },
  settings: { toggleHotkey: 'Ctrl+Shift+H', lockHotkey: 'Ctrl+Shift+K', autoShow: false },
  saved: {},
  windowOps: standIn.windowOps,
  ...window.overlayHostSetup,
  update(patch) {
    fakeHost.status = { ...fakeHost.status, ...patch };
    fakeHost.status.gameId = fakeHost.status.pin?.gameId ?? null;
    standIn.emit('overlay-status', structuredClone(fakeHost.status));
  },
  handsFree(action) {
    standIn.emit('hands-free', { action });
  },
};
window.overlayHost = fakeHost;

function savedFor(gameId: string): SavedOverlayState {
  fakeHost.saved[gameId] ??= {
    gameId,
    x: null,
    y: null,
    w: null,
    h: null,
    opacity: 0.92,
    folderId: null,
    noteId: null,
  };
  return fakeHost.saved[gameId];
}

async function answer(command: string, args: Record<string, unknown>): Promise<unknown> {
  switch (command) {
    case 'overlay_status':
      return structuredClone(fakeHost.status);
    case 'get_settings':
      return fakeHost.settings;
    case 'get_overlay_state':
      return fakeHost.saved[args.gameId as string] ?? null;
    case 'save_overlay_opacity':
      savedFor(args.gameId as string).opacity = Math.min(1, Math.max(0.2, args.opacity as number));
      return null;
    case 'overlay_pin': {
      const pin = {
        gameId: args.gameId,
        folderId: args.folderId,
        noteId: args.noteId,
        tied: args.tied,
      } as OverlayStatus['pin'];
      Object.assign(savedFor(pin!.gameId), { folderId: pin!.folderId, noteId: pin!.noteId });
      fakeHost.update({ pin, visible: true });
      return null;
    }
    case 'overlay_set_locked':
      fakeHost.update({ locked: args.locked as boolean });
      return null;
    case 'overlay_set_visible':
      fakeHost.update({ visible: args.visible as boolean });
      return null;
    case 'overlay_close':
      fakeHost.update({ pin: null, visible: false });
      return null;
    case 'open_main':
      return null;
    default:
      throw `unexpected command ${command}`;
  }
}

standIn.install();

const cache = openCache(GUEST_CACHE_NAME);
window.overlayBench = {
  async seed(games) {
    const made = [];
    for (const spec of games) {
      const game = await addGame(cache, { name: spec.name });
      const folders = [];
      for (const folderSpec of spec.folders) {
        const folder = await createFolder(cache, game.id, folderSpec.name);
        if (folderSpec.role) await cache.folders.update(folder.id, { role: folderSpec.role });
        const notes = [];
        for (const title of folderSpec.notes) notes.push((await createNote(cache, folder.id, title)).id);
        folders.push({ id: folder.id, notes });
      }
      made.push({ id: game.id, folders });
    }
    return made;
  },
  note: (id) => cache.notes.get(id),
  deleteNote: (id) => deleteNote(cache, id),
};

// Each test opens the page on a fresh profile state: ?reset empties the guest cache first.
async function start() {
  if (params.has('reset')) {
    await Promise.all([cache.games.clear(), cache.folders.clear(), cache.notes.clear()]);
    localStorage.clear();
  }
  mount(<OverlayPage />);
}
void start();
