// Fetching what others wrote while a note was closed, and compacting a long log.
import * as Y from 'yjs';
import type { LocalCache } from '../localCache';
import type { NoteCloud } from './noteCloud';

/** Where a device keeps the id of the last update row it applied. */
export interface PositionStore {
  read(): Promise<number>;
  write(position: number): Promise<void>;
}

/** The position kept in the cache's meta table under "ylast:" and the note id. */
export function cachedPosition(db: LocalCache, noteId: string): PositionStore {
  const key = `ylast:${noteId}`;
  return {
    read: async () => Number((await db.meta.get(key))?.value ?? 0) || 0,
    write: async (position) => {
      await db.meta.put({ key, value: position });
    },
  };
}

/** Rows per read. */
export const CATCH_UP_PAGE = 500;
/** A catch-up that applied this many rows asks the service to compact. */
export const COMPACT_AFTER_ROWS = 100;

export interface CatchUpResult {
  /** Whether any compacted state or rows were found. */
  found: boolean;
  /** Rows applied. */
  rows: number;
}

export interface CatchUpInput {
  position: PositionStore;
  noteId: string;
  cloud: NoteCloud;
  doc: Y.Doc;
  canEdit: boolean;
  /** Rows after which an editor asks for compaction (COMPACT_AFTER_ROWS unless given). */
  compactAfterRows?: number;
  apply(update: Uint8Array): void;
  /** True once the document was closed: the catch-up stops without storing its position. */
  closed(): boolean;
}

/**
 * Applies the compacted state when the stored position lies below the
 * compaction point (or was never set), then the rows after the position, each
 * page merged into one update. Rows a compaction removed while the pages were read are covered by
 * applying the state again. Returns null when it stopped early.
 */
export async function catchUp(input: CatchUpInput): Promise<CatchUpResult | null> {
  const { noteId, cloud } = input;
  let position = await input.position.read();
  let found = false;
  const applyCompacted = async () => {
    const compacted = await cloud.readCompacted(noteId);
    if (input.closed()) return false;
    if (compacted.state) {
      input.apply(compacted.state);
      found = true;
    }
    position = Math.max(position, compacted.upto);
    return true;
  };
  if (position === 0 || position < (await cloud.readCompactionPoint(noteId))) {
    if (!(await applyCompacted())) return null;
  }
  const loopStart = position;
  let rows = 0;
  for (;;) {
    const page = await cloud.readRows(noteId, position, CATCH_UP_PAGE);
    if (input.closed()) return null;
    if (page.length > 0) {
      // One update per page: the document, its store and the editor bound to it change once, not once per row.
      input.apply(page.length === 1 ? page[0].update : Y.mergeUpdates(page.map((row) => row.update)));
      position = page[page.length - 1].id;
    }
    rows += page.length;
    if (page.length < CATCH_UP_PAGE) break;
  }
  if (rows > 0) found = true;
  // A compaction that committed while the pages were read may have removed rows not yet read.
  if ((await cloud.readCompactionPoint(noteId)) > loopStart && !(await applyCompacted())) return null;
  if (input.closed()) return null;
  await input.position.write(position);
  if (input.canEdit && rows >= (input.compactAfterRows ?? COMPACT_AFTER_ROWS)) {
    await cloud.compact(noteId, Y.encodeStateAsUpdate(input.doc), position);
  }
  return { found, rows };
}
