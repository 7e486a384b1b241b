import { useEffect, useState } from 'react';
import {
  currentDirectory,
  loadStreamingDirectory,
  searchStreamingDirectory,
  subscribeDirectory,
  type DirectoryCloud,
  type DirectoryEntry,
} from './streamingDirectory';

/** The streaming directory: the remembered list at first, the loaded one once the page's load ends. */
export function useStreamingDirectory(cloud: DirectoryCloud | null): DirectoryEntry[] {
  const [entries, setEntries] = useState(currentDirectory);
  useEffect(() => {
    const stop = subscribeDirectory(setEntries);
    setEntries(currentDirectory());
    loadStreamingDirectory(cloud).catch(() => {});
    return stop;
  }, [cloud]);
  return entries;
}

// Remote searches wait for a pause in typing.
export const SEARCH_DELAY_MS = 300;

/**
 * Directory matches for a query (trimmed and lower-cased by the caller):
 * searched 300 ms after the last change from two characters on; a newer query
 * cancels the pending search and aborts its request. Results belong to the
 * query they answered, so a stale answer never shows for a newer query.
 */
export function useDirectorySearch(cloud: DirectoryCloud | null, query: string): DirectoryEntry[] {
  const [found, setFound] = useState<{ query: string; entries: DirectoryEntry[] } | null>(null);
  useEffect(() => {
    if (!cloud || query.length < 2) return;
    const abort = new AbortController();
    const timer = setTimeout(() => {
      searchStreamingDirectory(cloud, query, abort.signal).then(
        (entries) => {
          if (!abort.signal.aborted) setFound({ query, entries });
        },
        () => {},
      );
    }, SEARCH_DELAY_MS);
    return () => {
      clearTimeout(timer);
      abort.abort();
    };
  }, [cloud, query]);
  return found && found.query === query && query.length >= 2 ? found.entries : [];
}
