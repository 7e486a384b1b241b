import Dexie, { cmp, RangeSet, type IndexableType, type ObservabilitySet } from 'dexie';
import type { LocalCache } from '../../data/localCache';
import type { NoteRecord } from '../../data/records';
import { NoteSearchIndex } from './noteSearchIndex';

/** Notes read per step of the first build. */
const BUILD_PAGE = 250;
/** Longest stretch of indexing before the page gets its turn back: well under a frame, so typing stays smooth. */
const BUILD_SLICE_MS = 8;
/**
 * Changes are gathered this long before the index takes them: a burst of
 * writes (an import, a sync pull) costs one read. Well inside the second
 * within which an edit in the other window must be findable.
 */
const FLUSH_DELAY_MS = 100;

type KeyRange = { from: IndexableType; to: IndexableType };

const yieldToPage = () => new Promise<void>((resume) => setTimeout(resume, 0));

/**
 * The search index of one cache, kept current while the page lives. It is
 * built once, a page of notes at a time, and then follows every committed
 * change to the notes store — in this window or another one on the same
 * database — by the keys Dexie reports as mutated; only those notes are read
 * and re-indexed.
 */
export class LiveSearchIndex {
  readonly index = new NoteSearchIndex();
  /** Resolves once every stored note has been indexed. */
  readonly ready: Promise<void>;
  private readonly notesPart: string;
  private readonly pendingKeys = new Set<string>();
  private readonly pendingRanges: KeyRange[] = [];
  private flushTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly listeners = new Set<() => void>();
  private stopped = false;

  constructor(private readonly cache: LocalCache) {
    this.notesPart = `idb://${cache.name}/notes/`;
    // Listening first: a change committed while the build runs is read again afterwards.
    Dexie.on.storagemutated.subscribe(this.onMutated);
    this.ready = this.build().catch(this.readFailed);
  }

  /** Calls the listener after every change of the index; returns the unsubscribe function. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  stop(): void {
    this.stopped = true;
    Dexie.on.storagemutated.unsubscribe(this.onMutated);
    if (this.flushTimer) clearTimeout(this.flushTimer);
    this.listeners.clear();
  }

  private async build(): Promise<void> {
    let after: string | null = null;
    while (!this.stopped) {
      const keys = after === null ? this.cache.notes.orderBy(':id') : this.cache.notes.where(':id').above(after);
      const page: NoteRecord[] = await keys.limit(BUILD_PAGE).toArray();
      let sliceStart = performance.now();
      for (const note of page) {
        if (this.stopped) return;
        this.index.put(note);
        if (performance.now() - sliceStart > BUILD_SLICE_MS) {
          await yieldToPage();
          sliceStart = performance.now();
        }
      }
      if (page.length < BUILD_PAGE) break;
      after = page[page.length - 1].id;
    }
    this.changed();
  }

  private readonly onMutated = (parts: ObservabilitySet): void => {
    if (this.stopped) return;
    let touched = false;
    for (const [part, tree] of Object.entries(parts)) {
      if (part === 'all') this.pendingRanges.push({ from: Dexie.minKey, to: Dexie.maxKey });
      else if (part === this.notesPart || part === `${this.notesPart}:dels`) this.collect(tree);
      else continue;
      touched = true;
    }
    if (touched && !this.flushTimer)
      this.flushTimer = setTimeout(() => void this.flush().catch(this.readFailed), FLUSH_DELAY_MS);
  };

  /**
   * A read that fails once the index is stopped (its cache closed on sign-out
   * or page teardown) is expected and dropped. Any other failure leaves the
   * index as it was, said once on the console; the next change reads again.
   */
  private readonly readFailed = (error: unknown): void => {
    if (this.stopped || this.cache.hasBeenClosed()) return;
    console.error('Search index could not read the notes:', error);
  };

  private collect(tree: ObservabilitySet[string]): void {
    for (const node of RangeSet(tree)) {
      if (node.from === node.to && typeof node.from === 'string') this.pendingKeys.add(node.from);
      else this.pendingRanges.push({ from: node.from, to: node.to });
    }
  }

  private async flush(): Promise<void> {
    this.flushTimer = null;
    const keys = [...this.pendingKeys];
    const ranges = this.pendingRanges.splice(0);
    this.pendingKeys.clear();
    // The first build reads everything; what changed meanwhile is read once it is done.
    await this.ready;
    if (this.stopped) return;
    let changed = false;
    const rows = await this.cache.notes.bulkGet(keys);
    rows.forEach((row, i) => {
      changed = (row ? this.index.put(row) : this.index.drop(keys[i])) || changed;
    });
    for (const range of ranges) changed = (await this.rereadRange(range)) || changed;
    if (changed) this.changed();
  }

  /** Reads every note in the key range again; indexed notes no longer stored there are dropped. */
  private async rereadRange({ from, to }: KeyRange): Promise<boolean> {
    const rows = await this.cache.notes.where(':id').between(from, to, true, true).toArray();
    if (this.stopped) return false;
    let changed = false;
    const present = new Set(rows.map((row) => row.id));
    for (const id of [...this.index.ids()]) {
      if (!present.has(id) && cmp(id, from) >= 0 && cmp(id, to) <= 0) changed = this.index.drop(id) || changed;
    }
    for (const row of rows) changed = this.index.put(row) || changed;
    return changed;
  }

  private changed(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
