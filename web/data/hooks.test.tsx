// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { freshCache } from './testCache';
import { act, renderHook, waitFor } from '@testing-library/react';
import { useCounts, useNotes } from './hooks';
import { createNote } from './noteOps';

describe('query hooks', () => {
  it('return undefined until known, then follow writes', async () => {
    const cache = freshCache();
    const { result } = renderHook(() => useNotes(cache, 'folder-1'));
    expect(result.current).toBeUndefined();
    await waitFor(() => expect(result.current).toEqual([]));
    const note = await act(() => createNote(cache, 'folder-1', 'Route'));
    await waitFor(() => expect(result.current).toEqual([note]));
  });

  it('forget the old result when the inputs change', async () => {
    const cache = freshCache();
    await createNote(cache, 'a');
    const { result, rerender } = renderHook(({ folderId }) => useNotes(cache, folderId), {
      initialProps: { folderId: 'a' },
    });
    await waitFor(() => expect(result.current).toHaveLength(1));
    rerender({ folderId: 'b' });
    expect(result.current).toBeUndefined();
    await waitFor(() => expect(result.current).toEqual([]));
  });

  it('count nothing without a cache', async () => {
    const { result } = renderHook(() => useCounts(null));
    await waitFor(() => expect(result.current).toEqual({ games: 0, folders: 0, notes: 0 }));
  });
});
