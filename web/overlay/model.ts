// Decisions of the overlay page, kept apart from the view.

export interface OverlayPin {
  gameId: string;
  folderId: string;
  noteId: string;
  tied: boolean;
}

export interface Selection {
  gameId: string;
  folderId: string;
  noteId: string;
  tied: boolean;
}

interface Keyed {
  id: string;
}

/** The game shown while nothing is pinned: the last chosen one, else the first. */
export function fallbackGameId(
  statusKnown: boolean,
  pin: OverlayPin | null,
  games: readonly Keyed[],
  lastGame: string | null,
): string | null {
  if (!statusKnown || pin || games.length === 0) return null;
  return games.find((game) => game.id === lastGame)?.id ?? games[0].id;
}

export function currentSelection(
  pin: OverlayPin | null,
  fallback: Selection | null,
  fallbackGame: string | null,
): Selection | null {
  if (pin) return pin;
  return fallback && fallback.gameId === fallbackGame ? fallback : null;
}

export type PanelContent =
  | { kind: 'empty' }
  | { kind: 'message'; text: string; action?: 'open-main' | 'new-note' | 'close-overlay' }
  | { kind: 'note' };

export interface ContentInputs {
  authLoading: boolean;
  hasCache: boolean;
  needsMfa: boolean;
  games: readonly unknown[] | undefined;
  error: string | null;
  selection: Selection | null;
  currentGameName: string | null;
  /** The current game's folders; undefined while loading. */
  folders: readonly unknown[] | undefined;
  /** The selected note: undefined while loading, null when missing or deleted. */
  note: unknown | null | undefined;
}

/** What the panel's body shows; the first rule that applies wins. */
export function panelContent(input: ContentInputs): PanelContent {
  if (input.authLoading) return { kind: 'empty' };
  // Before the cache check: no cache is open while the second factor is outstanding.
  if (input.needsMfa) return { kind: 'message', text: 'Finish signing in (2FA) in the main window.' };
  if (!input.hasCache) return { kind: 'empty' };
  if (input.games && input.games.length === 0) {
    return { kind: 'message', text: 'Add a game in the main window to start.', action: 'open-main' };
  }
  if (input.error) return { kind: 'message', text: input.error };
  if (!input.selection && input.currentGameName !== null && input.folders && input.folders.length === 0) {
    return { kind: 'message', text: `No notes for ${input.currentGameName} yet.`, action: 'new-note' };
  }
  if (input.selection && input.note === null) {
    return { kind: 'message', text: 'The pinned note was deleted.', action: 'close-overlay' };
  }
  if (input.selection && input.note) return { kind: 'note' };
  return { kind: 'empty' };
}

/** Panel background: the surface colour at the chosen opacity. */
export function panelBackground(opacity: number): string {
  return `color-mix(in srgb, var(--color-surface) ${Math.round(100 * opacity)}%, transparent)`;
}

/** The surface colour (theme "#141e33") as RGB channels. */
const SURFACE_RGB = '20 30 51';

/**
 * The same panel background for engines without color-mix() (the desktop
 * shell's engine is Chromium 102): mixing with transparent only scales alpha.
 */
export function panelBackgroundWithoutMix(opacity: number): string {
  return `rgb(${SURFACE_RGB} / ${Math.round(100 * opacity)}%)`;
}

/** The panel background the running engine can draw. */
export function panelFill(opacity: number, colorMixSupported: boolean): string {
  return colorMixSupported ? panelBackground(opacity) : panelBackgroundWithoutMix(opacity);
}

/** Filled part of the opacity slider (range 20–100). */
export function opacityFill(opacity: number): string {
  return `${((100 * opacity - 20) / 80) * 100}%`;
}
