import { useEffect, useState } from 'react';
import type { Observable } from 'dexie';
import type { LocalCache } from './localCache';
import { watchCounts, watchFolder, watchFolders, watchGames, watchNote, watchNotes } from './queries';

type MaybeCache = LocalCache | null | undefined;

/**
 * The latest value of an observable query; undefined until its first result.
 * A change of the inputs starts a new subscription and forgets the old value.
 */
export function useObservable<T>(subscribeTo: () => Observable<T>, inputs: readonly unknown[]): T | undefined {
  const [state, setState] = useState<{ inputs: readonly unknown[]; value: T } | undefined>(undefined);
  useEffect(() => {
    const subscription = subscribeTo().subscribe({
      next: (value) => setState({ inputs, value }),
      error: (error: unknown) => console.error('Tavrel: live query failed:', error),
    });
    return () => subscription.unsubscribe();
  }, inputs);
  return state && sameInputs(state.inputs, inputs) ? state.value : undefined;
}

function sameInputs(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((value, i) => Object.is(value, b[i]));
}

export const useGames = (cache: MaybeCache) => useObservable(() => watchGames(cache), [cache]);
export const useFolders = (cache: MaybeCache, gameId: string | null | undefined) =>
  useObservable(() => watchFolders(cache, gameId), [cache, gameId]);
export const useFolder = (cache: MaybeCache, folderId: string | null | undefined) =>
  useObservable(() => watchFolder(cache, folderId), [cache, folderId]);
export const useNotes = (cache: MaybeCache, folderId: string | null | undefined) =>
  useObservable(() => watchNotes(cache, folderId), [cache, folderId]);
export const useNote = (cache: MaybeCache, noteId: string | null | undefined) =>
  useObservable(() => watchNote(cache, noteId), [cache, noteId]);
export const useCounts = (cache: MaybeCache) => useObservable(() => watchCounts(cache), [cache]);
