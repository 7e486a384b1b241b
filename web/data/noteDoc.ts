import * as Y from 'yjs';
import { Awareness, applyAwarenessUpdate, encodeAwarenessUpdate, removeAwarenessStates } from 'y-protocols/awareness';
import { peerColor, peerName } from './colors';
import { catchUp, type CatchUpResult, type PositionStore } from './live/catchUp';
import type { NoteChannel, NoteCloud, PresenceMeta } from './live/noteCloud';
import type { LocalChannel, NoteDocPorts, StoredUpdates } from './noteDocPorts';

/** Presence changes are sent together after this long. */
export const PRESENCE_COALESCE_MS = 120;
/** The document is shown after this long even when the catch-up has not finished. */
export const CATCH_UP_WAIT_MS = 4_000;

/** What a note needs to reach other users; present only for a signed-in user with a configured cloud. */
export interface LiveContext {
  /** The note's catch-up source and realtime channel. */
  cloud: NoteCloud;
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
  noteId: string;
  /** Where the note lives on this device (`cachedNotePorts` in the app). */
  ports: NoteDocPorts;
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

/** What the local user is doing, as shown to others. */
export interface Activity {
  typing?: boolean;
  selecting?: boolean;
}

/** Origin of updates that came from elsewhere (the other window, the cloud); they are never re-sent. */
const REMOTE_ORIGIN = Symbol('remote');

/**
 * Where the note stands with the cloud: "local" without a live context,
 * "pending" until a catch-up finished, then "empty" (the cloud held nothing
 * and nothing came from it since) or "found".
 */
export type CloudState = 'local' | 'pending' | 'empty' | 'found';

/**
 * One open note's collaborative document: loaded from the note's stored
 * updates, kept in step with the other windows of this installation through
 * their channel, local edits queued for upload and, with a live context, kept
 * in step with other users through the note's cloud channel.
 */
export class NoteDoc {
  readonly doc = new Y.Doc();
  readonly awareness: Awareness | null = null;
  readonly myKey: string | null = null;
  /** Resolves once the document may be shown. */
  readonly ready: Promise<void>;
  cloudState: CloudState;
  private readonly noteId: string;
  private readonly ports: NoteDocPorts;
  private readonly live: LiveContext | null;
  private readonly onLocalEdit: ((update: Uint8Array) => void) | undefined;
  private readonly stored: StoredUpdates;
  private readonly local: LocalChannel;
  /** True once an update from the cloud was applied, whatever the catch-up then finds. */
  private heardFromCloud = false;
  /** Client ids with presence changes not yet sent on the realtime channel. */
  private readonly awDirty = new Set<number>();
  private awTimer: ReturnType<typeof setTimeout> | null = null;
  /** True exactly while the realtime channel is joined. */
  private subscribed = false;
  private channel: NoteChannel | null = null;
  /** Other users with the note open, as reported by the realtime channel. */
  private peers: Peer[] = [];
  private destroyed = false;
  /** The catch-up in progress. */
  private fetching: Promise<void> | null = null;
  private readonly peerListeners = new Set<(peers: Peer[]) => void>();
  private readonly cloudListeners = new Set<() => void>();

  constructor(options: NoteDocOptions) {
    this.noteId = options.noteId;
    this.ports = options.ports;
    this.onLocalEdit = options.onLocalEdit;
    const live = options.live ?? null;
    this.live = live;
    this.cloudState = live ? 'pending' : 'local';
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
    this.stored = this.ports.openStore(this.doc);
    this.doc.on('update', this.onDocUpdate);
    this.local = this.ports.openChannel((update) => this.apply(update));
    if (!live) {
      this.ready = this.stored.loaded;
      return;
    }
    this.ready = this.stored.loaded.then(async () => {
      let timer: ReturnType<typeof setTimeout> | undefined;
      const waited = new Promise<void>((resolve) => (timer = setTimeout(resolve, CATCH_UP_WAIT_MS)));
      await Promise.race([this.catchUp(), waited]);
      clearTimeout(timer);
      if (!this.destroyed) this.connect(live);
    });
  }

  /** Applies an update that came from elsewhere. */
  private apply(update: Uint8Array): void {
    if (this.destroyed || update.length === 0) return;
    Y.applyUpdate(this.doc, update, REMOTE_ORIGIN);
  }

  private readonly onDocUpdate = (update: Uint8Array, origin: unknown): void => {
    if (this.destroyed || origin === REMOTE_ORIGIN || origin === this.stored.origin) return;
    this.local.post(update);
    this.onLocalEdit?.(update);
    if (this.live?.canEdit) {
      this.ports.uploads
        .add(update)
        .catch((error: unknown) => console.error('Tavrel: could not queue a note update:', error));
      if (this.subscribed) this.channel?.sendUpdate(update);
    }
  };

  /** Joins the note's channel: document updates, presence and the update log's new rows. */
  private connect(live: LiveContext): void {
    this.channel = live.cloud.join(this.noteId, this.myKey!, {
      update: (update) => this.applyFromCloud(update),
      row: (update) => this.applyFromCloud(update),
      presence: (update) => {
        if (!this.destroyed && this.awareness && update.length) applyAwarenessUpdate(this.awareness, update, 'remote');
      },
      peers: (present) => this.onPeers(present),
      status: (status) => {
        if (this.destroyed) return;
        this.subscribed = status === 'SUBSCRIBED';
        if (!this.subscribed) return;
        this.channel?.track({ name: live.name, color: live.color });
        this.announce();
        void this.catchUp();
      },
    });
  }

  private applyFromCloud(update: Uint8Array): void {
    if (this.destroyed || update.length === 0) return;
    this.heardFromCloud = true;
    this.apply(update);
    if (this.cloudState === 'empty') this.setCloudState('found');
  }

  private onPeers(present: Record<string, PresenceMeta[]>): void {
    if (this.destroyed) return;
    const known = new Set(this.peers.map((peer) => peer.key));
    const peers = Object.entries(present)
      .filter(([key]) => key !== this.myKey)
      .map(([key, metas]) => ({ key, name: peerName(metas[0]?.name), color: peerColor(metas[0]?.color) }));
    this.peers = peers;
    for (const listener of this.peerListeners) listener(peers);
    if (peers.some((peer) => !known.has(peer.key))) this.announce();
    // Carets of those who left go at once, not after the presence timeout.
    const awareness = this.awareness;
    if (!awareness) return;
    const stale = [...awareness.getStates().entries()]
      .filter(([id, state]) => id !== awareness.clientID && !((state.user as { key?: string })?.key! in present))
      .map(([id]) => id);
    if (stale.length) removeAwarenessStates(awareness, stale, 'remote');
  }

  private schedulePresence(): void {
    if (this.awTimer !== null || this.destroyed) return;
    this.awTimer = setTimeout(() => {
      this.awTimer = null;
      if (!this.awareness || !this.channel || !this.subscribed || this.awDirty.size === 0) return;
      const update = encodeAwarenessUpdate(this.awareness, [...this.awDirty]);
      this.awDirty.clear();
      this.channel.sendPresence(update);
    }, PRESENCE_COALESCE_MS);
  }

  private readonly onPresenceChange = (
    changes: { added: number[]; updated: number[]; removed: number[] },
    origin: unknown,
  ): void => {
    if (origin !== 'local') return;
    for (const id of [...changes.added, ...changes.updated, ...changes.removed]) this.awDirty.add(id);
    this.schedulePresence();
  };

  /** Marks the own presence entry for sending. */
  private announce(): void {
    if (!this.awareness) return;
    this.awDirty.add(this.doc.clientID);
    this.schedulePresence();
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
   * The catch-up position, moved only once what was applied is stored: a
   * position ahead of the stored updates would never fetch the missing rows again.
   */
  private readonly heldPosition: PositionStore = {
    read: () => this.ports.position.read(),
    write: async (position) => {
      await this.stored.written();
      await this.ports.position.write(position);
    },
  };

  /**
   * Fetches what others wrote while the note was closed; concurrent calls
   * share one run. Failures are quiet: the next channel join tries again.
   */
  catchUp(): Promise<void> {
    const live = this.live;
    if (!live || this.destroyed) return Promise.resolve();
    this.fetching ??= catchUp({
      position: this.heldPosition,
      noteId: this.noteId,
      cloud: live.cloud,
      doc: this.doc,
      canEdit: live.canEdit,
      apply: (update) => this.apply(update),
      closed: () => this.destroyed,
    })
      .then((result) => this.caughtUp(result))
      .catch((error: unknown) => console.warn('Tavrel: could not catch up on a note:', error))
      .finally(() => {
        this.fetching = null;
      });
    return this.fetching;
  }

  private caughtUp(result: CatchUpResult | null): void {
    if (!result || this.destroyed) return;
    this.setCloudState(result.found || this.heardFromCloud ? 'found' : 'empty');
  }

  private setCloudState(next: CloudState): void {
    if (this.cloudState === next) return;
    this.cloudState = next;
    for (const listener of this.cloudListeners) listener();
  }

  /** Calls `listener` whenever `cloudState` changes; returns the unsubscribe function. */
  subscribeCloudState(listener: () => void): () => void {
    this.cloudListeners.add(listener);
    return () => this.cloudListeners.delete(listener);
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
    this.local.close();
    if (this.awTimer !== null) clearTimeout(this.awTimer);
    this.awTimer = null;
    if (this.awareness) {
      this.awareness.off('update', this.onPresenceChange);
      this.awareness.setLocalState(null);
      // Others drop this caret now instead of after the presence timeout.
      if (this.subscribed) this.channel?.sendPresence(encodeAwarenessUpdate(this.awareness, [this.doc.clientID]));
      this.awareness.destroy();
    }
    this.channel?.leave();
    this.channel = null;
    this.subscribed = false;
    const released = this.stored.close();
    this.doc.destroy();
    this.peerListeners.clear();
    this.cloudListeners.clear();
    await released;
  }
}
