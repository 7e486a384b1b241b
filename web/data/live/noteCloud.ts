// The live half of a note document reaches the cloud only through this port:
// the catch-up source (compacted state, update rows, compaction) and the
// note's realtime channel.

/** The compacted state of a note and the id of the last update row folded into it. */
export interface CompactedState {
  state: Uint8Array | null;
  upto: number;
}

export interface UpdateRow {
  id: number;
  update: Uint8Array;
}

/** The presence meta each device tracks on a note's channel, under its presence key. */
export interface PresenceMeta {
  name?: unknown;
  color?: unknown;
}

export type ChannelStatus = 'SUBSCRIBED' | 'CLOSED' | 'CHANNEL_ERROR' | 'TIMED_OUT';

/** What arrives on a note's channel. */
export interface NoteChannelEvents {
  /** A document update broadcast by an editor (the service refuses others' broadcasts). */
  update(update: Uint8Array): void;
  /** An encoded presence-set update. */
  presence(update: Uint8Array): void;
  /** A row inserted into the note's update log. */
  row(update: Uint8Array): void;
  /** Everyone present, by presence key. */
  peers(present: Record<string, PresenceMeta[]>): void;
  status(status: ChannelStatus): void;
}

export interface NoteChannel {
  sendUpdate(update: Uint8Array): void;
  sendPresence(update: Uint8Array): void;
  track(meta: { name: string; color: string }): void;
  leave(): void;
}

export interface NoteCloud {
  /** The compaction point alone (cheap: no state). */
  readCompactionPoint(noteId: string): Promise<number>;
  readCompacted(noteId: string): Promise<CompactedState>;
  /** Rows with ids above `after`, ascending, at most `limit`. */
  readRows(noteId: string, after: number, limit: number): Promise<UpdateRow[]>;
  /** Asks the service to fold rows up to `upto` (it folds only rows older than a minute). */
  compact(noteId: string, state: Uint8Array, upto: number): Promise<void>;
  /** Joins the note's private channel with `presenceKey`; events arrive until `leave`. */
  join(noteId: string, presenceKey: string, events: NoteChannelEvents): NoteChannel;
}
