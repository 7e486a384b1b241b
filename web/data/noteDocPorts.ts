// What a note document needs of this device, as small ports: its stored
// updates, the channel to the other windows of this installation, the upload
// queue and the catch-up position. Adapters: noteDocAdapters.ts; fakes for
// tests: fakeNoteDocPorts.ts.
import type * as Y from 'yjs';
import type { PositionStore } from './live/catchUp';

/** The note's updates kept on this device, bound to one document while open. */
export interface StoredUpdates {
  /** Resolves once everything stored has been applied to the document. */
  readonly loaded: Promise<void>;
  /** The origin of the updates the store applies (they are stored already and came from this device). */
  readonly origin: unknown;
  /** Resolves once every update the document made so far is stored; rejects when a write failed. */
  written(): Promise<void>;
  /** Stops storing the document's updates; resolves once the store is released. */
  close(): Promise<void>;
}

/** The note's channel to the other windows of this installation. */
export interface LocalChannel {
  /** Sends an update to the note's documents in the other windows. */
  post(update: Uint8Array): void;
  /** Neither sends nor receives afterwards. */
  close(): void;
}

/** The note's share of the queue of document updates waiting for upload. */
export interface UploadQueue {
  /** Queues a local update; resolves once it is stored and the uploader was told. */
  add(update: Uint8Array): Promise<void>;
}

export interface NoteDocPorts {
  /** Starts storing `doc`'s updates after applying what is stored. */
  openStore(doc: Y.Doc): StoredUpdates;
  /** Joins the note's channel; `receive` gets every update another window posts. */
  openChannel(receive: (update: Uint8Array) => void): LocalChannel;
  uploads: UploadQueue;
  /** The last update row of the cloud's log this device applied. */
  position: PositionStore;
}
