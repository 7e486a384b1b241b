import MiniSearch, { type SearchOptions, type SearchResult } from 'minisearch';
import { isLive } from '../../data/listOrder';
import type { NoteRecord } from '../../data/records';
import { foldWord, wordsOf } from './foldText';

/** One note found, best first. */
export interface NoteHit {
  id: string;
  folderId: string;
  title: string;
  score: number;
  /** The indexed words that matched (folded), for highlighting. */
  terms: string[];
}

type IndexedNote = Pick<NoteRecord, 'id' | 'title' | 'body' | 'folderId'>;

/** Results kept per query: more than a dialog shows, far fewer than a library holds. */
export const MAX_HITS = 50;

/**
 * Typo tolerance grows with the word: none below four letters (too many
 * neighbours), one edit up to six, two from seven ("Maleina" finds "Malenia").
 */
export function allowedEdits(term: string): number | false {
  if (term.length >= 7) return 2;
  return term.length >= 4 ? 1 : false;
}

/**
 * Words of a note for the index, each once: a note's weight for a word comes
 * from having it at all, not from how often it repeats, and a long note is
 * indexed several times faster.
 */
const distinctWords = (text: string) => [...new Set(wordsOf(text))];

const SEARCH_OPTIONS: SearchOptions = {
  tokenize: wordsOf,
  // Every word must be found; the words being typed match as prefixes.
  combineWith: 'AND',
  // Shorter prefixes reach too many words to rank in time.
  prefix: (term) => term.length >= 3,
  fuzzy: (term) => allowedEdits(term),
  // A word in the title says more about the note than one in its text.
  boost: { title: 3 },
};

/** What decides whether an indexed note must be indexed again. */
const stampOf = (note: NoteRecord) => `${note.updatedAt}|${note.version}|${note.folderId}`;

/**
 * Full-text index over the titles and texts of live notes. Notes are added,
 * replaced and dropped one by one as they change; nothing is rebuilt.
 */
export class NoteSearchIndex {
  private readonly index = new MiniSearch<IndexedNote>({
    fields: ['title', 'body'],
    storeFields: ['title', 'folderId'],
    tokenize: distinctWords,
    processTerm: (term) => foldWord(term) || null,
    searchOptions: SEARCH_OPTIONS,
  });
  /** Indexed note id → the stamp it was indexed with. */
  private readonly stamps = new Map<string, string>();

  get size(): number {
    return this.stamps.size;
  }

  /** The ids currently indexed. */
  ids(): IterableIterator<string> {
    return this.stamps.keys();
  }

  /** Takes the current state of a note: indexes it when new or changed, drops it when deleted. Answers whether anything changed. */
  put(note: NoteRecord): boolean {
    if (!isLive(note)) return this.drop(note.id);
    const stamp = stampOf(note);
    const known = this.stamps.get(note.id);
    if (known === stamp) return false;
    const document = { id: note.id, title: note.title, body: note.body, folderId: note.folderId };
    if (known === undefined) this.index.add(document);
    else this.index.replace(document);
    this.stamps.set(note.id, stamp);
    return true;
  }

  /** Forgets a note that is gone. Answers whether it was indexed. */
  drop(id: string): boolean {
    if (!this.stamps.delete(id)) return false;
    this.index.discard(id);
    return true;
  }

  /** The best notes for the query, optionally only those in the given folders. */
  search(query: string, inFolders?: ReadonlySet<string>): NoteHit[] {
    if (!query.trim()) return [];
    const filter = inFolders ? (result: SearchResult) => inFolders.has(String(result.folderId)) : undefined;
    return this.index
      .search(query, filter ? { filter } : {})
      .slice(0, MAX_HITS)
      .map((result) => ({
        id: String(result.id),
        folderId: String(result.folderId),
        title: String(result.title),
        score: result.score,
        terms: result.terms,
      }));
  }
}
