// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  boxArtFor,
  loadStreamingDirectory,
  resetStreamingDirectoryForTests,
  searchStreamingDirectory,
  storedDirectory,
  type DirectoryCloud,
  type DirectoryRow,
} from './streamingDirectory';

const NOW = Date.UTC(2026, 11, 14);

function row(id: string, name: string, updatedAt = new Date(NOW).toISOString()): DirectoryRow {
  return { twitch_id: id, name, box_art_url: `https://art.example/${id}-52x72.jpg`, updated_at: updatedAt };
}

function cloud(overrides: Partial<DirectoryCloud> = {}): DirectoryCloud {
  return {
    readTopGames: vi.fn(async () => null),
    requestRefresh: vi.fn(),
    search: vi.fn(async () => null),
    ...overrides,
  };
}

beforeEach(() => {
  localStorage.clear();
  resetStreamingDirectoryForTests();
  vi.useFakeTimers({ now: NOW, toFake: ['Date'] });
});

describe('loadStreamingDirectory', () => {
  it('keeps games only, resizes box art and stores the list', async () => {
    const entries = await loadStreamingDirectory(
      cloud({ readTopGames: async () => [row('1', 'Valorant'), row('2', 'Just Chatting')] }),
    );
    expect(entries).toEqual([{ id: '1', name: 'Valorant', boxArt: 'https://art.example/1-285x380.jpg' }]);
    expect(storedDirectory()).toEqual(entries);
  });

  it('falls back to the stored list without a cloud or on a failed read', async () => {
    localStorage.setItem(
      'tavrel.twitchGames',
      JSON.stringify([{ id: '9', name: 'Rust', boxArt: 'https://a/r-1x1.png' }]),
    );
    expect(await loadStreamingDirectory(null)).toEqual([{ id: '9', name: 'Rust', boxArt: 'https://a/r-285x380.png' }]);
    resetStreamingDirectoryForTests();
    expect(
      await loadStreamingDirectory(
        cloud({
          readTopGames: async () => {
            throw new Error('network');
          },
        }),
      ),
    ).toHaveLength(1);
  });

  it('asks for a refresh when the newest row is older than a day', async () => {
    const stale = cloud({
      readTopGames: async () => [row('1', 'Valorant', new Date(NOW - 25 * 3_600_000).toISOString())],
    });
    await loadStreamingDirectory(stale);
    expect(stale.requestRefresh).toHaveBeenCalledOnce();
  });

  it('loads once per page load', async () => {
    const c = cloud({ readTopGames: vi.fn(async () => [row('1', 'Valorant')]) });
    await Promise.all([loadStreamingDirectory(c), loadStreamingDirectory(c)]);
    expect(c.readTopGames).toHaveBeenCalledOnce();
  });

  it('lists a game the service has no box art for, to be shown with initials', async () => {
    const artless = { ...row('3', 'Artless'), box_art_url: null };
    const c = cloud({
      readTopGames: async () => [row('1', 'Valorant'), artless],
      search: async () => [{ id: '4', name: 'Unseen', boxArt: null }],
    });
    expect((await loadStreamingDirectory(c)).map((entry) => entry.boxArt)).toEqual([
      'https://art.example/1-285x380.jpg',
      null,
    ]);
    expect(await searchStreamingDirectory(c, 'unseen')).toEqual([{ id: '4', name: 'Unseen', boxArt: null }]);
    expect(await boxArtFor(c, 'Artless')).toBeNull();
    expect(await boxArtFor(c, 'Unseen')).toBeNull();
  });

  it('loads and looks up art with a full storage, remembering nothing', async () => {
    const full = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    });
    try {
      const c = cloud({
        readTopGames: async () => [row('1', 'Valorant')],
        search: async () => [{ id: '5', name: 'Hades', boxArt: 'https://art.example/5-52x72.jpg' }],
      });
      expect(await loadStreamingDirectory(c)).toHaveLength(1);
      expect(await boxArtFor(c, 'Hades')).toBe('https://art.example/5-285x380.jpg');
    } finally {
      full.mockRestore();
    }
    expect(localStorage.length).toBe(0);
  });

  it('treats unreadable storage as an empty list', () => {
    localStorage.setItem('tavrel.twitchGames', '{not json');
    expect(storedDirectory()).toEqual([]);
  });
});

describe('searchStreamingDirectory', () => {
  it('needs a cloud and two characters', async () => {
    const c = cloud({ search: vi.fn(async () => [{ id: '1', name: 'Valorant', boxArt: 'x' }]) });
    expect(await searchStreamingDirectory(null, 'valorant')).toEqual([]);
    expect(await searchStreamingDirectory(c, ' v ')).toEqual([]);
    expect(await searchStreamingDirectory(c, 'va')).toHaveLength(1);
    expect(c.search).toHaveBeenCalledTimes(1);
  });
});

describe('boxArtFor', () => {
  it('remembers found art for 30 days and missing art for 3 days', async () => {
    const c = cloud({ search: vi.fn(async () => [{ id: '1', name: 'Valorant', boxArt: 'https://a/v-52x72.jpg' }]) });
    expect(await boxArtFor(c, 'Valorant')).toBe('https://a/v-285x380.jpg');
    expect(await boxArtFor(c, 'Hades')).toBeNull();
    resetStreamingDirectoryForTests();
    expect(await boxArtFor(c, 'Valorant', NOW + 29 * 86_400_000)).toBe('https://a/v-285x380.jpg');
    expect(await boxArtFor(c, 'Hades', NOW + 2 * 86_400_000)).toBeNull();
    expect(c.search).toHaveBeenCalledTimes(2);
    await boxArtFor(c, 'Hades', NOW + 4 * 86_400_000);
    expect(c.search).toHaveBeenCalledTimes(3);
  });

  it('gives initials (null) without a cloud', async () => {
    expect(await boxArtFor(null, 'Valorant')).toBeNull();
  });
});
