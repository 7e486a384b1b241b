import { afterEach, describe, expect, it, vi } from 'vitest';
import * as Y from 'yjs';
import { DEFAULT_PEER_COLOR } from '../colors';
import { FakeNoteDevice } from '../fakeNoteDocPorts';
import { NoteDoc, PRESENCE_COALESCE_MS, type LiveContext } from '../noteDoc';
import { paragraphText, writeParagraph } from '../noteDocTesting';
import { FakeNoteService, type Role } from './fakeNoteService';

const open: NoteDoc[] = [];

afterEach(async () => {
  vi.useRealTimers();
  await Promise.all(open.splice(0).map((note) => note.destroy()));
});

interface Device {
  user: string;
  role?: Role;
  device?: FakeNoteDevice;
  offline?: () => boolean;
  name?: string;
  color?: string;
}

async function openLive(service: FakeNoteService, device: Device): Promise<NoteDoc> {
  const role = device.role ?? 'editor';
  const live: LiveContext = {
    cloud: service.client(role, device.offline),
    userId: device.user,
    clientId: `${device.user}-device`,
    name: device.name ?? device.user,
    color: device.color ?? '#38bdf8',
    canEdit: role === 'editor',
  };
  const ports = device.device ?? new FakeNoteDevice();
  const note = new NoteDoc({ noteId: 'n1', ports: ports.ports(), live });
  open.push(note);
  await ports.storing(note.ready);
  return note;
}

/** Rows written by another device, one paragraph each. */
function writeRows(service: FakeNoteService, texts: string[]): Y.Doc {
  const author = new Y.Doc();
  for (const text of texts) {
    const before = Y.encodeStateVector(author);
    writeParagraph(author, text);
    service.append(Y.encodeStateAsUpdate(author, before));
  }
  return author;
}

describe('catching up on a note', () => {
  it('applies the compacted state first and then only the rows after it', async () => {
    const service = new FakeNoteService();
    const author = writeRows(service, ['first', 'second', 'third']);
    // The first two rows were folded into the state; the third is still a row.
    const folded = new Y.Doc();
    for (const row of service.rows.slice(0, 2)) Y.applyUpdate(folded, row.update);
    service.state = Y.encodeStateAsUpdate(folded);
    service.upto = service.rows[1].id;
    service.rows = service.rows.slice(2);
    const note = await openLive(service, { user: 'bo' });
    expect(paragraphText(note.doc)).toEqual(paragraphText(author));
    expect(service.calls.slice(0, 3)).toEqual(['state', 'rows', 'point']);
    expect(note.cloudState).toBe('found');
  });

  it('recovers the full text on a device whose position lies below a later compaction', async () => {
    const service = new FakeNoteService();
    const device = new FakeNoteDevice();
    const author = writeRows(service, ['early']);
    const first = await openLive(service, { user: 'bo', device });
    expect(paragraphText(first.doc)).toEqual(['early']);
    await first.destroy();
    // Others write 150 rows; one of them compacts once the rows are old enough.
    for (let i = 0; i < 150; i++) {
      const before = Y.encodeStateVector(author);
      writeParagraph(author, `line ${i}`);
      service.append(Y.encodeStateAsUpdate(author, before));
    }
    service.now = 120;
    await openLive(service, { user: 'cy' });
    expect(service.upto).toBe(151);
    expect(service.rows).toEqual([]);
    // The first device comes back with its old position and compacts nothing away.
    const again = await openLive(service, { user: 'bo', device });
    expect(paragraphText(again.doc)).toHaveLength(151);
    const fresh = await openLive(service, { user: 'di' });
    expect(paragraphText(fresh.doc)).toEqual(paragraphText(again.doc));
  });

  it.each([
    ['99 old rows by an editor', 99, 'editor', 120, false],
    ['100 old rows by an editor', 100, 'editor', 120, true],
    ['100 fresh rows by an editor', 100, 'editor', 30, false],
    ['100 old rows by a viewer', 100, 'viewer', 120, false],
  ] as const)('compaction after %s: %s', async (_case, count, role, now, compacts) => {
    const service = new FakeNoteService();
    writeRows(
      service,
      Array.from({ length: count }, (_, i) => `row ${i}`),
    );
    service.now = now;
    const note = await openLive(service, { user: 'bo', role });
    expect(paragraphText(note.doc)).toHaveLength(count);
    expect(service.upto).toBe(compacts ? count : 0);
  });

  it('keeps a note that has cloud content pending while the cloud cannot be reached', async () => {
    const service = new FakeNoteService();
    writeRows(service, ['in the cloud']);
    let offline = true;
    const device = new FakeNoteDevice();
    const note = await openLive(service, { user: 'bo', offline: () => offline, device });
    expect(note.cloudState).toBe('pending');
    offline = false;
    await device.storing(note.catchUp());
    expect(note.cloudState).toBe('found');
    const empty = await openLive(new FakeNoteService(), { user: 'cy' });
    expect(empty.cloudState).toBe('empty');
  });
});

describe('editing a note with others', () => {
  it('sends an editor’s edits to the others and a viewer’s to no one', async () => {
    const service = new FakeNoteService();
    const viewerDevice = new FakeNoteDevice();
    const editor = await openLive(service, { user: 'ed' });
    const viewer = await openLive(service, { user: 'vi', role: 'viewer', device: viewerDevice });
    service.flush();
    writeParagraph(editor.doc, 'from the editor');
    service.flush();
    expect(paragraphText(viewer.doc)).toEqual(['from the editor']);
    writeParagraph(viewer.doc, 'from the viewer');
    service.flush();
    viewerDevice.flush();
    expect(paragraphText(editor.doc)).toEqual(['from the editor']);
    expect(viewerDevice.uploads.queued).toEqual([]);
  });

  it('lists the others with checked colours and short names, and drops a closed one’s caret at once', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const service = new FakeNoteService();
    const ann = await openLive(service, { user: 'ann', name: 'Ann' });
    const bob = await openLive(service, {
      user: 'bob',
      name: `Bob ${'x'.repeat(60)}`,
      color: 'red;background:url(https://example.com/a.png)',
    });
    service.flush();
    expect(ann.getPeers()).toHaveLength(1);
    expect(ann.getPeers()[0]).toEqual({
      key: 'bob:bob-device',
      name: `Bob ${'x'.repeat(28)}`,
      color: DEFAULT_PEER_COLOR,
    });
    expect(bob.getPeers().map((peer) => peer.name)).toEqual(['Ann']);
    bob.setActivity({ typing: true });
    await vi.advanceTimersByTimeAsync(PRESENCE_COALESCE_MS);
    service.flush();
    expect([...ann.awareness!.getStates().values()].some((state) => state.user?.typing)).toBe(true);
    await bob.destroy();
    service.flush();
    expect([...ann.awareness!.getStates().keys()]).toEqual([ann.doc.clientID]);
    expect(ann.getPeers()).toEqual([]);
  });
});
