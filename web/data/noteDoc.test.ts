import { afterEach, describe, expect, it, vi } from 'vitest';
import * as Y from 'yjs';
import { Awareness, applyAwarenessUpdate } from 'y-protocols/awareness';
import { FakeNoteService } from './live/fakeNoteService';
import { FakeNoteDevice } from './fakeNoteDocPorts';
import { CATCH_UP_WAIT_MS, NoteDoc, PRESENCE_COALESCE_MS, type LiveContext } from './noteDoc';
import { addToCounter, counterValue, ensureCounter, noteCounters } from './noteDocLayout';
import { paragraphText, writeParagraph } from './noteDocTesting';

const open: NoteDoc[] = [];

afterEach(async () => {
  vi.useRealTimers();
  await Promise.all(open.splice(0).map((note) => note.destroy()));
});

function openNote(device: FakeNoteDevice, options: { live?: LiveContext; onLocalEdit?: (u: Uint8Array) => void } = {}) {
  const note = new NoteDoc({ noteId: 'n1', ports: device.ports(), ...options });
  open.push(note);
  return note;
}

/** Opens a window's document and lets its store load. */
async function openLoaded(device: FakeNoteDevice, options: Parameters<typeof openNote>[1] = {}): Promise<NoteDoc> {
  const note = openNote(device, options);
  await device.storing(note.ready);
  return note;
}

function liveContext(service: FakeNoteService, canEdit: boolean): LiveContext {
  const cloud = service.client(canEdit ? 'editor' : 'viewer');
  return { cloud, userId: 'u1', clientId: 'device-1', name: 'Ada', color: '#38bdf8', canEdit };
}

/** An update written by someone else. */
function theirs(text: string): Uint8Array {
  const other = new Y.Doc();
  writeParagraph(other, text);
  return Y.encodeStateAsUpdate(other);
}

describe('NoteDoc between two windows of one installation', () => {
  it('carries local edits both ways and never re-sends remote ones', async () => {
    const device = new FakeNoteDevice();
    const editsA: Uint8Array[] = [];
    const a = await openLoaded(device, { onLocalEdit: (update) => editsA.push(update) });
    const b = await openLoaded(device);
    writeParagraph(a.doc, 'from the overlay');
    expect(paragraphText(b.doc)).toEqual([]);
    device.channel.flush();
    expect(paragraphText(b.doc)).toEqual(['from the overlay']);
    writeParagraph(b.doc, 'from the main window');
    device.channel.flush();
    expect(paragraphText(a.doc)).toEqual(paragraphText(b.doc));
    expect(paragraphText(a.doc)).toHaveLength(2);
    expect(editsA).toHaveLength(1);
    expect(device.channel.posted).toHaveLength(2);
  });

  it('keeps counters per client so simultaneous presses both count', async () => {
    const device = new FakeNoteDevice();
    const a = await openLoaded(device);
    const b = await openLoaded(device);
    ensureCounter(a.doc, 'block-1');
    device.channel.flush();
    expect(noteCounters(b.doc).has('block-1')).toBe(true);
    // Both press before either hears of the other.
    addToCounter(a.doc, 'block-1', 1);
    addToCounter(b.doc, 'block-1', 1);
    addToCounter(b.doc, 'block-1', 1);
    device.channel.flush();
    expect([counterValue(a.doc, 'block-1'), counterValue(b.doc, 'block-1')]).toEqual([3, 3]);
  });

  it('neither sends, stores nor applies anything after destroy', async () => {
    const device = new FakeNoteDevice();
    const service = new FakeNoteService();
    const editsA: Uint8Array[] = [];
    const a = await openLoaded(device, { live: liveContext(service, true), onLocalEdit: (u) => editsA.push(u) });
    const b = await openLoaded(device);
    service.flush();
    device.flush();
    const rowsBefore = device.store.rows.length;
    // A post of the other window already on its way when the document closes.
    writeParagraph(b.doc, 'from the other window');
    await a.destroy();
    device.store.flush();
    const storedByB = device.store.rows.length - rowsBefore;
    writeParagraph(a.doc, 'written after close');
    device.channel.flush();
    service.append(theirs('a row after close'));
    service.flush();
    device.flush();
    expect(paragraphText(a.doc)).toEqual(['written after close']);
    expect(paragraphText(b.doc)).toEqual(['from the other window']);
    expect(editsA).toEqual([]);
    expect(device.channel.posted).toHaveLength(1);
    expect(device.uploads.queued).toEqual([]);
    expect(device.store.rows.length - rowsBefore).toBe(storedByB);
  });

  it('queues each edit once although both windows hold it', async () => {
    const device = new FakeNoteDevice();
    const service = new FakeNoteService();
    const a = await openLoaded(device, { live: liveContext(service, true) });
    const b = await openLoaded(device, { live: liveContext(service, true) });
    writeParagraph(a.doc, 'one');
    writeParagraph(b.doc, 'two');
    device.flush();
    expect(paragraphText(a.doc)).toEqual(paragraphText(b.doc));
    expect(device.uploads.queued).toHaveLength(2);
  });
});

describe('NoteDoc store', () => {
  it('is shown only once its stored updates are loaded, and loads what an earlier document stored', async () => {
    const device = new FakeNoteDevice();
    const first = await openLoaded(device);
    writeParagraph(first.doc, 'kept');
    expect(device.store.pending).toBe(1);
    device.store.flush();
    await first.destroy();
    const second = openNote(device);
    let shown = false;
    void second.ready.then(() => (shown = true));
    await Promise.resolve();
    expect(shown).toBe(false);
    device.store.flush();
    await second.ready;
    expect(paragraphText(second.doc)).toEqual(['kept']);
  });

  it('stores updates from every source but never stores again what it loaded', async () => {
    const device = new FakeNoteDevice();
    const service = new FakeNoteService();
    const note = await openLoaded(device, { live: liveContext(service, false) });
    const other = await openLoaded(device);
    writeParagraph(note.doc, 'typed');
    writeParagraph(other.doc, 'from the other window');
    device.channel.flush();
    service.append(theirs('from the cloud'));
    service.flush();
    device.store.flush();
    const posted = device.channel.posted.length;
    const reopened = await openLoaded(device, { live: liveContext(service, true) });
    expect(paragraphText(reopened.doc).sort()).toEqual(['from the cloud', 'from the other window', 'typed']);
    // What a document loads is neither stored again, posted nor queued.
    expect([device.store.pending, device.channel.posted.length, device.uploads.pending]).toEqual([0, posted, 0]);
  });

  it('settles `ready` without joining when closed before its store loaded', async () => {
    const service = new FakeNoteService();
    const device = new FakeNoteDevice();
    const note = openNote(device, { live: liveContext(service, true) });
    await note.destroy();
    await note.ready;
    service.flush();
    expect(service.calls).toEqual([]);
    expect(note.getPeers()).toEqual([]);
  });
});

describe('NoteDoc presence and upload queue', () => {
  it('has no presence and no cloud without a live context', async () => {
    const note = await openLoaded(new FakeNoteDevice());
    note.setActivity({ typing: true });
    expect(note.awareness).toBeNull();
    expect(note.myKey).toBeNull();
    expect(note.getPeers()).toEqual([]);
    expect(note.cloudState).toBe('local');
    await note.catchUp();
  });

  it('sends the own presence changes of 120 ms together once joined', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const service = new FakeNoteService();
    const note = await openLoaded(new FakeNoteDevice(), { live: liveContext(service, true) });
    // Each presence message is applied to a fresh set, so it shows exactly what that message held.
    const received: unknown[][] = [];
    const watcher = service.client('viewer').join('n1', 'watcher', {
      update: () => undefined,
      row: () => undefined,
      presence: (update) => {
        const seen = new Awareness(new Y.Doc());
        seen.setLocalState(null);
        applyAwarenessUpdate(seen, update, 'remote');
        received.push([...seen.getStates().values()].map((state) => state.user));
        seen.destroy();
      },
      peers: () => undefined,
      status: () => undefined,
    });
    service.flush();
    await vi.advanceTimersByTimeAsync(PRESENCE_COALESCE_MS);
    service.flush();
    expect(note.myKey).toBe('u1:device-1');
    expect(received).toEqual([
      [{ key: 'u1:device-1', name: 'Ada', color: '#38bdf8', typing: false, selecting: false }],
    ]);
    note.setActivity({ typing: true });
    note.setActivity({ selecting: true });
    note.setActivity({ selecting: true });
    await vi.advanceTimersByTimeAsync(PRESENCE_COALESCE_MS - 1);
    service.flush();
    expect(received).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    service.flush();
    expect(received.slice(1)).toEqual([[expect.objectContaining({ typing: true, selecting: true })]]);
    watcher.leave();
  });

  it.each([
    ['an editor queues and broadcasts its own edits only', true, 1],
    ['a viewer queues and broadcasts nothing', false, 0],
  ])('%s', async (_case, canEdit, sent) => {
    const device = new FakeNoteDevice();
    const service = new FakeNoteService();
    const note = await openLoaded(device, { live: liveContext(service, canEdit) });
    const broadcasts: Uint8Array[] = [];
    service.client('viewer').join('n1', 'watcher', {
      update: (update) => broadcasts.push(update),
      row: () => undefined,
      presence: () => undefined,
      peers: () => undefined,
      status: () => undefined,
    });
    service.flush();
    writeParagraph(note.doc, 'mine');
    service.append(theirs('theirs'));
    service.flush();
    expect(device.uploads.pending).toBe(sent);
    device.uploads.flush();
    service.flush();
    expect(device.uploads.queued).toHaveLength(sent);
    expect(broadcasts).toHaveLength(sent);
  });
});

describe('NoteDoc cloud state', () => {
  it('is found after a catch-up that applied content, and empty after one that found none', async () => {
    const service = new FakeNoteService();
    service.append(theirs('in the cloud'));
    const found = await openLoaded(new FakeNoteDevice(), { live: liveContext(service, true) });
    expect(found.cloudState).toBe('found');
    expect(paragraphText(found.doc)).toEqual(['in the cloud']);
    const empty = await openLoaded(new FakeNoteDevice(), { live: liveContext(new FakeNoteService(), true) });
    expect(empty.cloudState).toBe('empty');
  });

  it('turns from empty to found when the cloud sends content later', async () => {
    const service = new FakeNoteService();
    const device = new FakeNoteDevice();
    const note = await openLoaded(device, { live: liveContext(service, true) });
    const changes: string[] = [];
    note.subscribeCloudState(() => changes.push(note.cloudState));
    service.flush();
    await device.storing(note.catchUp());
    expect(note.cloudState).toBe('empty');
    service.append(theirs('written elsewhere'));
    service.flush();
    expect(changes).toEqual(['found']);
    expect(paragraphText(note.doc)).toEqual(['written elsewhere']);
  });

  it('is shown pending after 4 s when the catch-up does not answer, and found once it does', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const service = new FakeNoteService();
    service.append(theirs('in the cloud'));
    // The service answers the first read only when the test says so.
    let answer = () => {};
    const held = new Promise<void>((resolve) => (answer = resolve));
    const live = liveContext(service, true);
    const { readCompacted } = live.cloud;
    live.cloud = { ...live.cloud, readCompacted: (noteId) => held.then(() => readCompacted(noteId)) };
    const device = new FakeNoteDevice();
    const note = openNote(device, { live });
    device.store.flush();
    let shown = false;
    void note.ready.then(() => (shown = true));
    await vi.advanceTimersByTimeAsync(CATCH_UP_WAIT_MS - 1);
    expect(shown).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(shown).toBe(true);
    expect(note.cloudState).toBe('pending');
    expect(paragraphText(note.doc)).toEqual([]);
    answer();
    await device.storing(note.catchUp());
    expect(note.cloudState).toBe('found');
    expect(paragraphText(note.doc)).toEqual(['in the cloud']);
  });
});

describe('NoteDoc catch-up position', () => {
  it('moves only once the applied rows are stored, so a device closed before that fetches them again', async () => {
    const service = new FakeNoteService();
    service.append(theirs('first'));
    service.append(theirs('second'));
    const device = new FakeNoteDevice();
    const note = openNote(device, { live: liveContext(service, true) });
    const waiting = new Promise<void>((resolve) => device.store.onWaitForWrites(resolve));
    device.store.flush();
    await waiting;
    expect(paragraphText(note.doc).sort()).toEqual(['first', 'second']);
    expect(device.position.value).toBe(0);
    // Closed here, the rows are neither stored nor counted as applied.
    device.store.flush();
    await note.ready;
    expect(device.position.value).toBe(2);
  });
});
