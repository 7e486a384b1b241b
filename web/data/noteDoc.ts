import * as Y from 'yjs';
import { IndexeddbPersistence } from 'y-indexeddb';
import { Awareness } from 'y-protocols/awareness';
import type { SupabaseClient } from '@supabase/supabase-js';
import { notifyLocalChange } from './changeSignal';
import { noteDocName, type LocalCache } from './localCache';

/** What a note needs to reach other users; present only for a signed-in user with a configured cloud. */
export interface LiveContext {
  sb: SupabaseClient;
  userId: string;
  /** This installation's device id. */
  clientId: string;
  /** The profile's display name, "Player" when there is none. */
  name: string;
  /** colorFor of the user id. */
  color: string;
  /** False for a viewer of the note's folder. */
  canEdit: boolean;
}

export interface NoteDocOptions {
  db: LocalCache;
  noteId: string;
  live?: LiveContext | null;
  /** Called after every local edit with its update. */
  onLocalEdit?: (update: Uint8Array) => void;
}

/** Another user with the note open. */
export interface Peer {
  key: string;
  name: string;
  color: string;
}

export interface Activity {
  typing?: boolean;
  selecting?: boolean;
}

/** Origin of updates that came from elsewhere (the other window, the cloud); they are never re-sent. */
export const REMOTE_ORIGIN = Symbol('remote');

/**
 * One open note's collaborative document: loaded from the note's own browser
 * database, kept in step with the other windows of this installation through
 * a broadcast channel named like that database.
 */
export class NoteDoc {
  readonly o: NoteDocOptions;
  readonly doc = new Y.Doc();
  readonly awareness: Awareness | null = null;
  readonly myKey: string | null = null;
  readonly persistence: IndexeddbPersistence;
  /** Resolves once the document may be shown. */
  readonly ready: Promise<void>;
  /** True once any content came from the cloud. */
  hadRemote = false;
  /**
   * Client ids with presence changes not yet sent. Only the note's realtime
   * channel sends presence, so this stays pending until that channel exists.
   */
  readonly awDirty = new Set<number>();
  /** Other users with the note open, as reported by the realtime channel. */
  peers: Peer[] = [];
  destroyed = false;
  readonly local: BroadcastChannel | null;
  private readonly peerListeners = new Set<(peers: Peer[]) => void>();

  constructor(options: NoteDocOptions) {
    this.o = options;
    const live = options.live ?? null;
    if (live) {
      this.myKey = `${live.userId}:${live.clientId}`;
      this.awareness = new Awareness(this.doc);
      this.awareness.setLocalStateField('user', {
        key: this.myKey,
        name: live.name,
        color: live.color,
        typing: false,
        selecting: false,
      });
      this.awareness.on('update', this.onPresenceChange);
    }
    const storeName = noteDocName(options.db, options.noteId);
    this.persistence = new IndexeddbPersistence(storeName, this.doc);
    this.doc.on('update', this.onDocUpdate);
    this.local = typeof BroadcastChannel === 'undefined' ? null : new BroadcastChannel(storeName);
    if (this.local) this.local.onmessage = (event: MessageEvent) => this.apply(toBytes(event.data));
    this.ready = this.persistence.whenSynced.then(() => undefined);
  }

  /** Applies an update that came from elsewhere. */
  apply(update: Uint8Array): void {
    if (this.destroyed || update.length === 0) return;
    Y.applyUpdate(this.doc, update, REMOTE_ORIGIN);
  }

  private readonly onDocUpdate = (update: Uint8Array, origin: unknown): void => {
    if (this.destroyed || origin === REMOTE_ORIGIN || origin === this.persistence) return;
    this.local?.postMessage(update);
    this.o.onLocalEdit?.(update);
    if (this.o.live?.canEdit) {
      this.queueUpload(update).catch((error: unknown) =>
        console.error('Tavrel: could not queue a note update:', error),
      );
    }
  };

  private async queueUpload(update: Uint8Array): Promise<void> {
    await this.o.db.pendingY.add({ noteId: this.o.noteId, update });
    notifyLocalChange();
  }

  private readonly onPresenceChange = (
    changes: { added: number[]; updated: number[]; removed: number[] },
    origin: unknown,
  ): void => {
    if (origin !== 'local') return;
    for (const id of [...changes.added, ...changes.updated, ...changes.removed]) this.awDirty.add(id);
  };

  /** Marks the own presence entry for sending. */
  announce(): void {
    if (!this.awareness) return;
    this.awDirty.add(this.doc.clientID);
  }

  /** Updates the own typing/selecting state, unless nothing changes. */
  setActivity(patch: Activity): void {
    const state = this.awareness?.getLocalState();
    const user = state?.user as (Activity & Record<string, unknown>) | undefined;
    if (!this.awareness || !user) return;
    const changes = Object.entries(patch).filter(([key, value]) => user[key] !== value);
    if (changes.length === 0) return;
    this.awareness.setLocalStateField('user', { ...user, ...patch });
  }

  /**
   * Fetches what others wrote while the note was closed. Only a live note
   * reaches the cloud; without a live context there is nothing to fetch.
   */
  catchUp(): Promise<void> {
    if (!this.o.live) return Promise.resolve();
    return Promise.reject(new Error('Catching up from the cloud is not available in this build'));
  }

  getPeers(): Peer[] {
    return this.peers;
  }

  subscribePeers(listener: (peers: Peer[]) => void): () => void {
    this.peerListeners.add(listener);
    return () => this.peerListeners.delete(listener);
  }

  /** Closes the note's document; nothing is sent or stored afterwards. */
  async destroy(): Promise<void> {
    if (this.destroyed) return;
    this.destroyed = true;
    this.doc.off('update', this.onDocUpdate);
    this.local?.close();
    if (this.awareness) {
      this.awareness.off('update', this.onPresenceChange);
      this.awareness.setLocalState(null);
      this.awareness.destroy();
    }
    const released = this.persistence.destroy();
    this.doc.destroy();
    this.peerListeners.clear();
    await released;
  }
}

function toBytes(data: unknown): Uint8Array {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  return new Uint8Array(0);
}
