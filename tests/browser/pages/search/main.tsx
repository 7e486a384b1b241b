// Test bench for the search benchmark (not a product page): a large guest
// library, the search dialog over it and one open note to type into.
import { useState } from 'react';
import { openCache, type LocalCache } from '../../../../web/data/localCache';
import { setNoteBody } from '../../../../web/data/noteOps';
import type { NoteRecord } from '../../../../web/data/records';
import { mount } from '../../../../web/pages/mount';
import { NoteEditor } from '../../../../web/workspace/editor/NoteEditor';
import { LiveSearchIndex } from '../../../../web/workspace/search/liveSearchIndex';
import { SearchDialog } from '../../../../web/workspace/search/SearchDialog';
import { liveSearchIndex } from '../../../../web/workspace/search/searchIndexSlot';
import '../../../../web/theme.css';

const params = new URLSearchParams(location.search);
const VOCABULARY = 20_000;
const FOLDER = 'bench-folder';
export const TARGET_NOTE = 'target-note';

declare global {
  interface Window {
    searchBench: {
      /** Milliseconds to build a fresh index of the whole cache, per run. */
      buildTimes(runs: number): Promise<number[]>;
      /** Per query: milliseconds of the index's search and of a plain substring scan over the same notes. */
      computeTimes(queries: string[]): Promise<{ index: number[]; scan: number[] }>;
      /** Words of the generated library, for queries. */
      words(count: number): string[];
    };
  }
}

/** Deterministic pseudo-random numbers (mulberry32), so every run writes the same library. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const SYLLABLES = [
  'ka',
  'lo',
  'mi',
  'ren',
  'dar',
  'vel',
  'is',
  'tor',
  'an',
  'ghe',
  'ul',
  'sa',
  'bri',
  'mon',
  'et',
  'za',
];
function vocabulary(): string[] {
  const next = random(7);
  return Array.from({ length: VOCABULARY }, () =>
    Array.from({ length: 2 + Math.floor(next() * 3) }, () => SYLLABLES[Math.floor(next() * SYLLABLES.length)]).join(''),
  );
}
const WORDS = vocabulary();

/** A note of `words` words drawn with a skew, as real text repeats its common words. */
function noteBody(next: () => number, words: number): string {
  const lines: string[] = [];
  for (let at = 0; at < words; at += 12) {
    lines.push(
      Array.from({ length: Math.min(12, words - at) }, () => WORDS[Math.floor(VOCABULARY * next() ** 3)]).join(' '),
    );
  }
  return lines.join('\n');
}

async function generate(cache: LocalCache, count: number, words: number): Promise<void> {
  const next = random(42);
  const now = Date.now();
  await cache.games.put({
    id: 'bench-game',
    slug: null,
    name: 'Bench',
    color: '#38bdf8',
    sortOrder: 1,
    pinned: false,
    createdAt: now,
    updatedAt: now,
    deletedAt: null,
    dirty: 1,
    synced: 0,
    viaShare: 0,
  });
  await cache.folders.put({
    id: FOLDER,
    gameId: 'bench-game',
    name: 'Runs',
    icon: null,
    color: null,
    sortOrder: 1,
    createdAt: now,
    updatedAt: now,
    deletedAt: null,
    version: 1,
    role: 'admin',
    ownerId: null,
    dirty: 1,
    synced: 0,
  });
  const notes: NoteRecord[] = Array.from({ length: count }, (_, i) => ({
    id: i === 0 ? TARGET_NOTE : `note-${String(i).padStart(5, '0')}`,
    folderId: FOLDER,
    title: `${WORDS[i % VOCABULARY]} ${WORDS[(i * 31) % VOCABULARY]}`,
    icon: null,
    body: noteBody(next, words),
    sortOrder: i + 1,
    createdAt: now,
    updatedAt: now,
    deletedAt: null,
    version: 1,
    dirty: 1,
    synced: 0,
  }));
  for (let at = 0; at < notes.length; at += 500) await cache.notes.bulkPut(notes.slice(at, at + 500));
}

function Bench({ db, search }: { db: LocalCache; search: boolean }) {
  const [target, setTarget] = useState<string | null>(null);
  // Closing the dialog leaves the page's index running, following the note typed into.
  const [searching, setSearching] = useState(search);
  return (
    <div>
      {searching ? (
        <SearchDialog db={db} onChoose={(choice) => setTarget(choice.noteId)} onClose={() => setSearching(false)} />
      ) : null}
      <p data-testid="chosen">{target}</p>
      <NoteEditor
        db={db}
        noteId={TARGET_NOTE}
        editable
        seedText=""
        live={null}
        onText={(id, text) => void setNoteBody(db, id, text)}
      />
    </div>
  );
}

async function start(): Promise<void> {
  const cache = openCache('tavrel-guest');
  window.searchBench = {
    async buildTimes(runs) {
      const times: number[] = [];
      for (let run = 0; run < runs; run++) {
        const started = performance.now();
        const live = new LiveSearchIndex(cache);
        await live.ready;
        times.push(performance.now() - started);
        live.stop();
      }
      return times;
    },
    async computeTimes(queries) {
      const live = await liveSearchIndex(cache);
      await live.ready;
      const notes = await cache.notes.toArray();
      const index: number[] = [];
      const scan: number[] = [];
      for (const query of queries) {
        let started = performance.now();
        live.index.search(query);
        index.push(performance.now() - started);
        started = performance.now();
        const needle = query.toLowerCase();
        notes.filter((note) => `${note.title}\n${note.body}`.toLowerCase().includes(needle));
        scan.push(performance.now() - started);
      }
      return { index, scan };
    },
    words: (count) => WORDS.slice(0, count),
  };
  if (params.get('generate')) {
    await generate(cache, Number(params.get('generate')), Number(params.get('words') ?? 500));
    document.title = 'generated';
    return;
  }
  mount(<Bench db={cache} search={params.get('search') !== '0'} />);
}

void start();
