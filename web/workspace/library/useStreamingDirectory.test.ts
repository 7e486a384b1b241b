// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { resetStreamingDirectoryForTests, type DirectoryCloud, type DirectoryEntry } from './streamingDirectory';
import { SEARCH_DELAY_MS, useDirectorySearch } from './useStreamingDirectory';

interface Search {
  query: string;
  signal: AbortSignal | undefined;
  answer(entries: DirectoryEntry[]): void;
}

/** A directory whose searches wait until the test answers them. */
function fakeCloud() {
  const searches: Search[] = [];
  const cloud: DirectoryCloud = {
    readTopGames: async () => null,
    requestRefresh: () => {},
    search: (query, signal) =>
      new Promise((resolve) => searches.push({ query, signal, answer: (entries) => resolve(entries) })),
  };
  return { cloud, searches };
}

const entry = (id: string, name: string): DirectoryEntry => ({
  id,
  name,
  boxArt: `https://art.example/${id}-52x72.jpg`,
});

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  resetStreamingDirectoryForTests();
});
afterEach(() => vi.useRealTimers());

describe('useDirectorySearch', () => {
  it('searches from two characters on, once typing pauses for 300 ms', async () => {
    const { cloud, searches } = fakeCloud();
    const { result, rerender } = renderHook(({ query }) => useDirectorySearch(cloud, query), {
      initialProps: { query: 'h' },
    });
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS * 3));
    expect(searches).toHaveLength(0);

    rerender({ query: 'ha' });
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS - 1));
    rerender({ query: 'had' });
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS - 1));
    expect(searches).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(searches.map((search) => search.query)).toEqual(['had']);

    await act(async () => searches[0].answer([entry('1', 'Hades'), entry('2', 'Just Chatting')]));
    expect(result.current).toEqual([{ id: '1', name: 'Hades', boxArt: 'https://art.example/1-285x380.jpg' }]);
  });

  it('aborts a running search when the query changes and never shows its late answer', async () => {
    const { cloud, searches } = fakeCloud();
    const { result, rerender } = renderHook(({ query }) => useDirectorySearch(cloud, query), {
      initialProps: { query: 'hol' },
    });
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS));
    rerender({ query: 'holl' });
    expect(searches[0].signal?.aborted).toBe(true);
    await act(async () => searches[0].answer([entry('1', 'Hollow Knight')]));
    expect(result.current).toEqual([]);

    await act(() => vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS));
    await act(async () => searches[1].answer([entry('1', 'Hollow Knight')]));
    expect(result.current.map((found) => found.name)).toEqual(['Hollow Knight']);

    // Back to one character: nothing remote is shown.
    rerender({ query: 'h' });
    expect(result.current).toEqual([]);
  });

  it('does nothing without a cloud service', async () => {
    const { result } = renderHook(() => useDirectorySearch(null, 'hades'));
    await act(() => vi.advanceTimersByTimeAsync(SEARCH_DELAY_MS * 2));
    expect(result.current).toEqual([]);
  });
});
