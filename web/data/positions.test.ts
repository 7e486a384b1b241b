import { describe, expect, it } from 'vitest';
import { freshCache } from './testCache';
import { addGame, removeGame } from './gameOps';
import { createFolder, deleteFolder } from './folderOps';
import { createNote, deleteNote } from './noteOps';
import type { LocalCache } from './localCache';

interface Scope {
  create(cache: LocalCache): Promise<{ id: string; sortOrder: number }>;
  remove(cache: LocalCache, id: string): Promise<void>;
}

let counter = 0;
const SCOPES: Record<string, Scope> = {
  games: {
    create: (cache) => addGame(cache, { name: `Game ${++counter}` }),
    remove: removeGame,
  },
  'folders of a game': {
    create: (cache) => createFolder(cache, 'game-1', 'Folder'),
    remove: deleteFolder,
  },
  'notes of a folder': {
    create: (cache) => createNote(cache, 'folder-1'),
    remove: deleteNote,
  },
};

describe.each(Object.entries(SCOPES))('next position among %s', (_name, scope) => {
  it('starts at 1 and follows the largest live position', async () => {
    const cache = freshCache();
    const rows = [await scope.create(cache), await scope.create(cache), await scope.create(cache)];
    expect(rows.map((row) => row.sortOrder)).toEqual([1, 2, 3]);
    await scope.remove(cache, rows[2].id);
    expect((await scope.create(cache)).sortOrder).toBe(3);
    await scope.remove(cache, rows[0].id);
    expect((await scope.create(cache)).sortOrder).toBe(4);
  });
});

describe('position scopes', () => {
  it('counts folders per game and notes per folder', async () => {
    const cache = freshCache();
    await createFolder(cache, 'game-a', 'A');
    expect((await createFolder(cache, 'game-b', 'B')).sortOrder).toBe(1);
    await createNote(cache, 'folder-a');
    expect((await createNote(cache, 'folder-b')).sortOrder).toBe(1);
  });
});
