import { DEFAULT_NOTE_TITLE } from '../../data/noteOps';
import type { NoteRecord } from '../../data/records';

/** The notes column offers a filter only from this many notes on. */
export const FILTER_FROM = 4;

/** Notes whose title or body contains the trimmed query, ignoring case. */
export function filterNotes<T extends Pick<NoteRecord, 'title' | 'body'>>(notes: readonly T[], query: string): T[] {
  const wanted = query.trim().toLowerCase();
  if (!wanted) return [...notes];
  return notes.filter((note) => note.title.toLowerCase().includes(wanted) || note.body.toLowerCase().includes(wanted));
}

/** The first line of a body that is not blank, trimmed; null for an empty note. */
export function firstLine(body: string): string | null {
  for (const line of body.split('\n')) {
    const trimmed = line.trim();
    if (trimmed) return trimmed;
  }
  return null;
}

/** The title a note row shows; null when the row shows the dimmed default. */
export function rowTitle(title: string): string | null {
  const trimmed = title.trim();
  return trimmed && trimmed !== DEFAULT_NOTE_TITLE ? trimmed : null;
}

/** The title field shows the default title as an empty field with its placeholder. */
export function titleFieldValue(stored: string): string {
  return stored === DEFAULT_NOTE_TITLE ? '' : stored;
}

/** What typing into the title field stores: an empty field keeps the default title. */
export function titleToStore(typed: string): string {
  return typed.trim() === '' ? DEFAULT_NOTE_TITLE : typed;
}
