import { describe, expect, it, vi } from 'vitest';
import type { SupabaseClient } from '@supabase/supabase-js';
import { directoryCloudOver } from './directoryCloud';

type Invoke = (name: string, options: { method: string; body?: unknown; signal?: AbortSignal }) => Promise<unknown>;

/** Just the two corners of the cloud client the directory uses. */
function fakeClient(invoke: Invoke, rows: { data: unknown; error: unknown } = { data: [], error: null }) {
  const query = {
    select: vi.fn(() => query),
    order: vi.fn(() => query),
    limit: vi.fn(async () => rows),
  };
  const client = { from: vi.fn(() => query), functions: { invoke: vi.fn(invoke) } };
  return { client: client as unknown as SupabaseClient, query, invoke: client.functions.invoke };
}

describe('directoryCloudOver', () => {
  it('reads the top list by rank, at most 500 rows', async () => {
    const row = { twitch_id: '1', name: 'Hades', box_art_url: 'x', updated_at: '2026-12-14T00:00:00Z' };
    const { client, query } = fakeClient(async () => ({}), { data: [row], error: null });
    expect(await directoryCloudOver(client).readTopGames()).toEqual([row]);
    expect(query.select).toHaveBeenCalledWith('twitch_id, name, box_art_url, updated_at');
    expect(query.order).toHaveBeenCalledWith('rank');
    expect(query.limit).toHaveBeenCalledWith(500);

    const failing = fakeClient(async () => ({}), { data: null, error: { message: 'offline' } });
    expect(await directoryCloudOver(failing.client).readTopGames()).toBeNull();
  });

  it('searches with GET and the encoded query, passing the abort signal', async () => {
    const { client, invoke } = fakeClient(async () => ({
      data: { games: [{ id: '1', name: 'Baldur’s Gate 3', boxArt: '' }] },
      error: null,
    }));
    const signal = new AbortController().signal;
    const found = await directoryCloudOver(client).search('baldur & co', signal);
    expect(found).toEqual([{ id: '1', name: 'Baldur’s Gate 3', boxArt: '' }]);
    expect(invoke).toHaveBeenCalledWith('twitch-games?q=baldur%20%26%20co', { method: 'GET', signal });
  });

  it.each([
    ['an error', { data: null, error: new Error('down') }],
    ['no games member', { data: {}, error: null }],
  ])('answers null for %s', async (_, reply) => {
    const { client } = fakeClient(async () => reply);
    expect(await directoryCloudOver(client).search('hades')).toBeNull();
  });

  it('asks for a refresh with POST and does not surface its failure', async () => {
    const { client, invoke } = fakeClient(async () => Promise.reject(new Error('down')));
    expect(() => directoryCloudOver(client).requestRefresh()).not.toThrow();
    expect(invoke).toHaveBeenCalledWith('twitch-games', { method: 'POST', body: { refresh: true } });
  });
});
