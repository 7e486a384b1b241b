import type { Awareness } from 'y-protocols/awareness';

import type { Activity } from '../../data/noteDoc';

/** What the local user is doing, as shown to others. */
export type ActivityPatch = Activity;
/** One entry of a note's presence list. */
export type { Peer } from '../../data/noteDoc';

/**
 * The presence side of an open note, as the editor needs it. A note opened
 * without a live context has none, and the editor then shows no carets.
 */
export interface NotePresence {
  /** The presence-state set; remote entries carry "user" and "cursor". */
  awareness: Awareness;
  /** User id, ":", device id — the same person in another window shares it. */
  myKey: string;
  setActivity(patch: ActivityPatch): void;
}
