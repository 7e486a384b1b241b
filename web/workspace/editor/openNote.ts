import type * as Y from 'yjs';
import type { Awareness } from 'y-protocols/awareness';
import type { CloudState } from '../../data/noteDoc';
import type { ActivityPatch, NotePresence, Peer } from './presence';

/** The parts of an open note document the editor uses (a `NoteDoc` satisfies it). */
export interface OpenNote {
  doc: Y.Doc;
  awareness: Awareness | null;
  myKey: string | null;
  cloudState: CloudState;
  subscribeCloudState(listener: () => void): () => void;
  setActivity(patch: ActivityPatch): void;
  getPeers(): Peer[];
  subscribePeers(listener: (peers: Peer[]) => void): () => void;
}

/** The presence interface of an open note, or null when it has no presence set. */
export function presenceOf(note: OpenNote): NotePresence | null {
  if (!note.awareness || !note.myKey) return null;
  return { awareness: note.awareness, myKey: note.myKey, setActivity: (patch) => note.setActivity(patch) };
}
