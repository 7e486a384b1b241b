// The web client's way to the host shell: the commands the host registers, its events and
// the window operations of frameless windows. Inside the desktop app the
// shell injects window.__TAVREL_INTERNALS__ before any page script runs; in
// an ordinary browser it is absent and the desktop features are too.

/** What the shell injects into each of its pages (the only page-to-host channel). */
export interface TavrelInternals {
  /** The label of the window the page runs in: "main" or "overlay". */
  readonly label: string;
  /** Fulfils with the command's JSON result; rejects with the host's error text. */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Calls `callback` with each event's JSON payload; resolves to the unlisten function. */
  listen(event: string, callback: (payload: unknown) => void): Promise<() => void>;
  /** Begins a system move of the page's own window. */
  startDragging(): Promise<unknown>;
  /** Begins a system resize of the page's own window from its lower-right ("SouthEast") corner. */
  startResize(): Promise<unknown>;
  minimize(): Promise<unknown>;
  toggleMaximize(): Promise<unknown>;
  close(): Promise<unknown>;
  isMaximized(): Promise<boolean>;
}

declare global {
  interface Window {
    __TAVREL_INTERNALS__?: TavrelInternals;
  }
}

/** What a hands-free hotkey does to the note on the overlay, in the settings page's order. */
export const HANDS_FREE_ACTIONS = [
  'scrollDown',
  'scrollUp',
  'tickNext',
  'untickLast',
  'counterUp',
  'counterDown',
  'nextNote',
  'previousNote',
] as const;
export type HandsFreeAction = (typeof HANDS_FREE_ACTIONS)[number];
/** One hotkey text per action; empty or absent leaves the action unassigned. */
export type HandsFreeHotkeys = Partial<Record<HandsFreeAction, string>>;

export interface Settings {
  toggleHotkey: string;
  lockHotkey: string;
  autoShow: boolean;
  /** The host always sends it; stand-ins in tests may leave it out. */
  handsFree?: HandsFreeHotkeys;
}

export interface Pin {
  gameId: string;
  folderId: string;
  noteId: string;
  tied: boolean;
}

/** A game found running: the user's game (`gameId`), a catalogue game ("catalog:" key) or a directory game ("twitch:"). */
export interface RunningGame {
  key: string;
  gameId: string | null;
  name: string;
  slug: string | null;
}

export interface OverlayStatus {
  visible: boolean;
  locked: boolean;
  gameId: string | null;
  detected: RunningGame | null;
  running: RunningGame[];
  pin: Pin | null;
  exclusiveFullscreen: boolean;
}

export interface GameIn {
  id: string;
  name: string;
  processes: string[];
}

export interface CatalogEntry {
  slug: string;
  name: string;
  processes: string[];
}

export interface TwitchEntry {
  id: string;
  name: string;
}

export interface GameBinding {
  gameId: string;
  name: string;
  processes: string[];
  isOverride: boolean;
}

/** One game's remembered overlay: place and size in physical pixels, opacity, last selection. */
export interface SavedOverlayState {
  gameId: string;
  x: number | null;
  y: number | null;
  w: number | null;
  h: number | null;
  opacity: number;
  folderId: string | null;
  noteId: string | null;
}

/** Host events and their payloads. */
export interface HostEvents {
  'overlay-status': OverlayStatus;
  /** The version text of a downloaded and verified update. */
  'update-ready': string;
  /** A hands-free hotkey was pressed while the overlay was shown. */
  'hands-free': { action: HandsFreeAction };
}

/** The rejection text of every host call made outside the desktop app. */
export const NOT_IN_HOST = 'This needs the Tavrel desktop app';

function internals(): TavrelInternals | undefined {
  return typeof window === 'undefined' ? undefined : window.__TAVREL_INTERNALS__;
}

/** True when the page runs inside the host's web view. */
export function inHost(): boolean {
  return internals() !== undefined;
}

/** "main" or "overlay" inside the host; null in an ordinary browser. */
export function currentWindowLabel(): string | null {
  return internals()?.label ?? null;
}

export function isOverlayWindow(): boolean {
  return currentWindowLabel() === 'overlay';
}

// The injected object is looked up on every call rather than captured at load.
function withHost<T>(use: (host: TavrelInternals) => Promise<unknown>): Promise<T> {
  const host = internals();
  if (!host) return Promise.reject(NOT_IN_HOST);
  return use(host) as Promise<T>;
}

function call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return withHost<T>((host) => host.invoke(command, args));
}

export const hostBridge = {
  listProcesses: () => call<string[]>('list_processes'),
  syncGames: (games: GameIn[]) => call<null>('sync_games', { games }),
  syncDetectLists: (catalog: CatalogEntry[], twitch: TwitchEntry[]) =>
    call<null>('sync_detect_lists', { catalog, twitch }),
  getBindings: () => call<GameBinding[]>('get_bindings'),
  setBinding: (gameId: string, process: string | null) => call<null>('set_binding', { gameId, process }),
  getOverlayState: (gameId: string) => call<SavedOverlayState | null>('get_overlay_state', { gameId }),
  saveOverlaySelection: (gameId: string, folderId: string | null, noteId: string | null) =>
    call<null>('save_overlay_selection', { gameId, folderId, noteId }),
  saveOverlayOpacity: (gameId: string, opacity: number) => call<null>('save_overlay_opacity', { gameId, opacity }),
  overlayStatus: () => call<OverlayStatus>('overlay_status'),
  setOverlayVisible: (visible: boolean) => call<null>('overlay_set_visible', { visible }),
  setOverlayLocked: (locked: boolean) => call<null>('overlay_set_locked', { locked }),
  selectOverlayGame: (gameId: string | null) => call<null>('overlay_select_game', { gameId }),
  pinOverlay: (pin: Pin) =>
    call<null>('overlay_pin', { gameId: pin.gameId, folderId: pin.folderId, noteId: pin.noteId, tied: pin.tied }),
  closeOverlay: () => call<null>('overlay_close'),
  /** Moves what the host keeps by game id (binding, overlay place, opacity, pin) to a re-keyed game. */
  moveGameData: (fromGameId: string, toGameId: string) => call<null>('move_game_data', { fromGameId, toGameId }),
  updatePending: () => call<string | null>('update_pending'),
  /** Resolves only if installing fails to restart the program; rejects with the reason otherwise. */
  installUpdate: () => call<null>('update_install'),
  openMain: () => call<null>('open_main'),
  getSettings: () => call<Settings>('get_settings'),
  setSettings: (settings: Settings) => call<Settings>('set_settings', { settings }),

  startDragging: () => withHost<void>((host) => host.startDragging()),
  startResize: () => withHost<void>((host) => host.startResize()),
  minimize: () => withHost<void>((host) => host.minimize()),
  toggleMaximize: () => withHost<void>((host) => host.toggleMaximize()),
  close: () => withHost<void>((host) => host.close()),
  isMaximized: () => withHost<boolean>((host) => host.isMaximized()),
};

export type HostBridge = typeof hostBridge;

/**
 * Subscribes to a host event; resolves to the unsubscribe function. Outside
 * the host no event can arrive, so it resolves to a function that does nothing.
 */
export function listenHost<E extends keyof HostEvents>(
  event: E,
  callback: (payload: HostEvents[E]) => void,
): Promise<() => void> {
  const host = internals();
  if (!host) return Promise.resolve(() => {});
  return host.listen(event, (payload) => callback(payload as HostEvents[E]));
}
