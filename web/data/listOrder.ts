import { withChanged } from './changedFields';

interface Positioned {
  sortOrder: number;
  createdAt: number;
  deletedAt: number | null;
}

export function isLive(row: { deletedAt: number | null }): boolean {
  return row.deletedAt === null || row.deletedAt === undefined;
}

/**
 * A modify callback that soft-deletes a row now and marks it for upload, the
 * deletion among its changed fields.
 */
export function softDeletion(now: number) {
  return (row: { deletedAt: number | null; updatedAt: number; dirty: 0 | 1; changed?: readonly string[] }): void => {
    row.deletedAt = now;
    row.updatedAt = now;
    row.dirty = 1;
    row.changed = withChanged(row.changed, ['deletedAt']);
  };
}

/** List order: position ascending, then creation time. */
export function byListOrder(a: Positioned, b: Positioned): number {
  return a.sortOrder - b.sortOrder || a.createdAt - b.createdAt;
}

/** One past the largest position among the scope's live rows; 1 for an empty scope. */
export function nextPosition(scope: readonly Positioned[]): number {
  let largest: number | null = null;
  for (const row of scope) {
    if (isLive(row) && (largest === null || row.sortOrder > largest)) largest = row.sortOrder;
  }
  return largest === null ? 1 : largest + 1;
}

/** Trims and cuts to at most `max` characters (code points, so no half pairs). */
export function trimAndCut(text: string, max: number): string {
  return cut(text.trim(), max);
}

export function cut(text: string, max: number): string {
  const chars = Array.from(text);
  return chars.length <= max ? text : chars.slice(0, max).join('');
}
