import { describe, expect, it } from 'vitest';
import { countSignals, freshCache } from './testCache';
import { createNote, deleteNote, setNoteBody, updateNote } from './noteOps';

describe('note operations', () => {
  const signals = countSignals();

  it('creates an empty "Untitled" note, or cuts a given title to 200 characters', async () => {
    const cache = freshCache();
    const note = await createNote(cache, 'folder-1');
    expect(note).toMatchObject({ title: 'Untitled', icon: null, body: '', version: 1, dirty: 1, synced: 0 });
    expect((await createNote(cache, 'folder-1', 't'.repeat(250))).title).toBe('t'.repeat(200));
    expect(signals.count).toBe(2);
  });

  it('updates a note, cutting the title, and skips a missing one', async () => {
    const cache = freshCache();
    const note = await createNote(cache, 'folder-1');
    await cache.notes.update(note.id, { dirty: 0 });
    await updateNote(cache, note.id, { title: 'b'.repeat(201), icon: '📌' });
    expect(await cache.notes.get(note.id)).toMatchObject({ title: 'b'.repeat(200), icon: '📌', version: 2, dirty: 1 });
    const before = signals.count;
    await updateNote(cache, 'missing', { title: 'x' });
    expect(signals.count).toBe(before);
  });

  it('writes the body only when it changed', async () => {
    const cache = freshCache();
    const note = await createNote(cache, 'folder-1');
    await setNoteBody(cache, note.id, 'Boss at 3');
    await setNoteBody(cache, note.id, 'Boss at 3');
    await setNoteBody(cache, 'missing', 'text');
    expect(await cache.notes.get(note.id)).toMatchObject({ body: 'Boss at 3', version: 2 });
    expect(await cache.notes.get('missing')).toBeUndefined();
  });

  it('soft-deletes a note', async () => {
    const cache = freshCache();
    const note = await createNote(cache, 'folder-1');
    await deleteNote(cache, note.id);
    const deleted = await cache.notes.get(note.id);
    expect(deleted?.deletedAt).toEqual(deleted?.updatedAt);
    expect(deleted?.dirty).toBe(1);
  });
});
