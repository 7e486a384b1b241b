import { useEffect, useId, useMemo, useState, type KeyboardEvent } from 'react';
import { useObservable } from '../../data/hooks';
import type { LocalCache } from '../../data/localCache';
import { Modal } from '../frame/Modal';
import { folderIcon } from '../notes/folderIcons';
import { useLiveSearchIndex } from './searchIndexSlot';
import { groupResults, watchFolderPlaces, type ResultGroup, type ResultRow } from './searchResults';
import type { Segment } from './snippet';
import './search.css';

/** The note a result leads to. */
export interface SearchChoice {
  gameId: string;
  folderId: string;
  noteId: string;
}

interface SearchDialogProps {
  db: LocalCache;
  /** Only notes of this game are searched (the overlay's game); every note when absent. */
  gameId?: string | null;
  /** Shown in the title when searching one game. */
  gameName?: string | null;
  onChoose: (choice: SearchChoice) => void;
  onClose: () => void;
}

function Highlighted({ segments }: { segments: Segment[] }) {
  return (
    <>
      {segments.map((segment, i) =>
        segment.hit ? <mark key={i}>{segment.text}</mark> : <span key={i}>{segment.text}</span>,
      )}
    </>
  );
}

/** The results of the query, with the note texts their snippets need; stale answers are dropped. */
function useResults(
  db: LocalCache,
  query: string,
  gameId: string | null | undefined,
): { groups: ResultGroup[]; shownQuery: string; ready: boolean } {
  const { live, ready, version } = useLiveSearchIndex(db);
  const places = useObservable(() => watchFolderPlaces(db), [db]);
  const [shown, setShown] = useState<{ query: string; groups: ResultGroup[] }>({ query: '', groups: [] });
  const inFolders = useMemo(() => {
    if (!gameId || !places) return undefined;
    return new Set([...places].filter(([, place]) => place.gameId === gameId).map(([folderId]) => folderId));
  }, [places, gameId]);

  useEffect(() => {
    if (!live || !places) return;
    let current = true;
    const hits = live.index.search(query, inFolders);
    void db.notes.bulkGet(hits.map((hit) => hit.id)).then((notes) => {
      if (!current) return;
      const bodies = new Map(notes.flatMap((note) => (note ? [[note.id, note.body] as const] : [])));
      setShown({ query, groups: groupResults(hits, bodies, places) });
    });
    return () => {
      current = false;
    };
  }, [db, live, version, places, inFolders, query]);

  return { groups: query.trim() ? shown.groups : [], shownQuery: shown.query, ready };
}

/**
 * Search over every note's title and text (or one game's): results as you
 * type, grouped by game and folder, matching words marked. Arrow keys move,
 * Enter opens, Escape closes.
 */
export function SearchDialog({ db, gameId, gameName, onChoose, onClose }: SearchDialogProps) {
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const { groups, shownQuery, ready } = useResults(db, query, gameId);
  const rows = useMemo(() => groups.flatMap((group) => group.rows), [groups]);
  const listId = useId();
  const optionId = (row: ResultRow) => `${listId}-${row.noteId}`;

  useEffect(() => setActive(0), [groups]);
  useEffect(() => {
    const row = rows[active];
    if (row) document.getElementById(optionId(row))?.scrollIntoView({ block: 'nearest' });
    // optionId only depends on listId, which never changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active, rows]);

  const choose = (row: ResultRow | undefined) => {
    if (!row) return;
    onChoose({ gameId: row.gameId, folderId: row.folderId, noteId: row.noteId });
    onClose();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (rows.length === 0) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setActive((index) => (index + step + rows.length) % rows.length);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      choose(rows[active]);
    }
  };

  const trimmed = query.trim();
  const status = !trimmed
    ? gameName
      ? `Type to search the notes of ${gameName}.`
      : 'Type to search the titles and text of every note.'
    : rows.length > 0
      ? null
      : ready
        ? `No notes match “${trimmed}”.`
        : 'Indexing your notes…';

  return (
    <Modal title={gameName ? `Search ${gameName}` : 'Search notes'} onClose={onClose}>
      <div className="search">
        <input
          className="input search-input"
          type="search"
          role="combobox"
          aria-label="Search notes"
          aria-expanded={rows.length > 0}
          aria-controls={listId}
          aria-activedescendant={rows[active] ? optionId(rows[active]) : undefined}
          aria-autocomplete="list"
          placeholder="Search notes"
          autoComplete="off"
          spellCheck={false}
          value={query}
          onChange={(event) => setQuery(event.target.value)}
          onKeyDown={onKeyDown}
        />
        {status ? (
          <p className="search-status" role="status">
            {status}
          </p>
        ) : null}
        <div
          className="search-results"
          role="listbox"
          id={listId}
          aria-label="Results"
          aria-busy={query.trim() !== '' && shownQuery !== query}
        >
          {groups.map((group) => (
            <div key={group.key} role="group" aria-label={`${group.place.gameName} › ${group.place.folderName}`}>
              <div className="search-group" aria-hidden="true">
                {gameName ? null : <span>{group.place.gameName} › </span>}
                {folderIcon(group.place.folderIcon)} {group.place.folderName}
              </div>
              {group.rows.map((row) => {
                const index = rows.indexOf(row);
                return (
                  <div
                    key={row.noteId}
                    id={optionId(row)}
                    role="option"
                    aria-selected={index === active}
                    className={index === active ? 'search-row is-active' : 'search-row'}
                    onMouseMove={() => setActive(index)}
                    onMouseDown={(event) => event.preventDefault()}
                    onClick={() => choose(row)}
                  >
                    <div className="search-title">
                      <Highlighted segments={row.title} />
                    </div>
                    {row.snippet.length > 0 ? (
                      <div className="search-snippet">
                        <Highlighted segments={row.snippet} />
                      </div>
                    ) : null}
                  </div>
                );
              })}
            </div>
          ))}
        </div>
      </div>
    </Modal>
  );
}
