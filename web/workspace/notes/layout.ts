import type { View } from './selection';

export type Width = 'narrow' | 'medium' | 'wide';

export const MEDIUM_FROM = 768;
export const WIDE_FROM = 1024;

export function widthOf(pixels: number): Width {
  if (pixels >= WIDE_FROM) return 'wide';
  if (pixels >= MEDIUM_FROM) return 'medium';
  return 'narrow';
}

export interface Columns {
  rail: boolean;
  folders: boolean;
  notes: boolean;
  note: boolean;
}

/** Which columns the workspace shows for a width and view. */
export function columnsFor(width: Width, view: View, hasGames: boolean): Columns {
  // Without games only the folders column (with its empty state) is drawn.
  if (!hasGames) return { rail: false, folders: true, notes: false, note: false };
  switch (width) {
    case 'narrow':
      return { rail: false, folders: view === 'folders', notes: view === 'notes', note: view === 'note' };
    case 'medium':
      return { rail: true, folders: true, notes: view !== 'note', note: view === 'note' };
    case 'wide':
      return { rail: true, folders: true, notes: true, note: true };
  }
}
