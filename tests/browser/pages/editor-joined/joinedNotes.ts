import * as Y from 'yjs';
import { Awareness, applyAwarenessUpdate, encodeAwarenessUpdate } from 'y-protocols/awareness';
import type { OpenNote } from '../../../../web/workspace/editor/openNote';
import type { ActivityPatch, Peer } from '../../../../web/workspace/editor/presence';

const PEER_ORIGIN = 'joined-peer';

/** One side of two documents joined in memory: presence and content travel directly, no network. */
function openSide(doc: Y.Doc, user: { key: string; name: string; color: string }): OpenNote {
  const awareness = new Awareness(doc);
  awareness.setLocalStateField('user', { ...user, typing: false, selecting: false });
  return {
    doc,
    awareness,
    myKey: user.key,
    cloudState: 'local',
    subscribeCloudState: () => () => {},
    setActivity(patch: ActivityPatch) {
      const current = awareness.getLocalState()?.user as Record<string, unknown>;
      awareness.setLocalStateField('user', { ...current, ...patch });
    },
    getPeers: (): Peer[] => [],
    subscribePeers: () => () => {},
  };
}

function forward(from: OpenNote, to: OpenNote): void {
  from.doc.on('update', (update: Uint8Array, origin: unknown) => {
    if (origin !== PEER_ORIGIN) Y.applyUpdate(to.doc, update, PEER_ORIGIN);
  });
  from.awareness!.on('update', ({ added, updated, removed }: Record<string, number[]>, origin: unknown) => {
    if (origin === PEER_ORIGIN) return;
    const changed = [...added, ...updated, ...removed];
    applyAwarenessUpdate(to.awareness!, encodeAwarenessUpdate(from.awareness!, changed), PEER_ORIGIN);
  });
}

/** Two users ("Ann" and "Bo") on one note, joined locally. */
export function joinedNotes(): [OpenNote, OpenNote] {
  const ann = openSide(new Y.Doc(), { key: 'u-ann:d1', name: 'Ann', color: '#f472b6' });
  const bo = openSide(new Y.Doc(), { key: 'u-bo:d1', name: 'Bo', color: '#38bdf8' });
  forward(ann, bo);
  forward(bo, ann);
  return [ann, bo];
}
