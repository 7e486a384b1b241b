// The workspace's selection lives in the page address: /app/?g=…&f=…&n=…

export interface Selection {
  g: string | null;
  f: string | null;
  n: string | null;
}

export type View = 'folders' | 'notes' | 'note';

export const NO_SELECTION: Selection = { g: null, f: null, n: null };

export function readSelection(search: string): Selection {
  const params = new URLSearchParams(search);
  return { g: params.get('g') || null, f: params.get('f') || null, n: params.get('n') || null };
}

/** "/app/" with the present parameters only, always in the order g, f, n. */
export function selectionHref(selection: Selection): string {
  const params = new URLSearchParams();
  if (selection.g) params.set('g', selection.g);
  if (selection.f) params.set('f', selection.f);
  if (selection.n) params.set('n', selection.n);
  const query = params.toString();
  return query ? `/app/?${query}` : '/app/';
}

export function viewOf(selection: Selection): View {
  if (selection.n) return 'note';
  if (selection.f) return 'notes';
  return 'folders';
}

export function sameSelection(a: Selection, b: Selection): boolean {
  return a.g === b.g && a.f === b.f && a.n === b.n;
}

export interface RepairInputs {
  /** Ids of the listed games; undefined until known. */
  games: readonly string[] | undefined;
  /** Ids of the selected game's folders; undefined until known. */
  folders: readonly string[] | undefined;
  /** The game remembered under "tavrel.lastGame". */
  lastGame: string | null;
}

/**
 * One repair step of a selection that no longer fits the data, or null when it
 * fits. Applied repeatedly (each step replacing the history entry): a stale
 * game first clears the selection, which then falls back to a listed game.
 */
export function repairSelection(selection: Selection, { games, folders, lastGame }: RepairInputs): Selection | null {
  if (!games) return null;
  if (selection.g && !games.includes(selection.g)) return NO_SELECTION;
  if (!selection.g) {
    if (games.length === 0) return null;
    const g = lastGame && games.includes(lastGame) ? lastGame : games[0];
    return { g, f: null, n: null };
  }
  if (selection.f && folders && !folders.includes(selection.f)) return { g: selection.g, f: null, n: null };
  return null;
}

/**
 * A stale game whose selected folder now lies in a listed game (a game the
 * sync gave its catalogue id) becomes that game, keeping the folder and note;
 * null when this does not apply.
 */
export function followFolderGame(
  selection: Selection,
  folderGame: string | undefined,
  games: readonly string[],
): Selection | null {
  if (!selection.g || !selection.f || !folderGame) return null;
  if (games.includes(selection.g) || !games.includes(folderGame)) return null;
  return { g: folderGame, f: selection.f, n: selection.n };
}
