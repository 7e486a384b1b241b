// Test support: one fake per device port of a note document. Nothing happens
// on its own: a stored write completes, a load finishes, a message between
// windows arrives and a queued upload is written only when the test flushes.
import * as Y from 'yjs';
import type { PositionStore } from './live/catchUp';
import type { LocalChannel, NoteDocPorts, StoredUpdates, UploadQueue } from './noteDocPorts';

/** One note's stored updates on the device; documents opened on it share them. */
export class FakeStoredUpdates {
  /** Updates whose write completed, in order. */
  readonly rows: Uint8Array[] = [];
  /** Loads and writes started and not yet completed. */
  private readonly started: (() => void)[] = [];
  private waitListeners = new Set<() => void>();

  /** Calls `listener` whenever a document waits for its writes; returns the unsubscribe function. */
  onWaitForWrites(listener: () => void): () => void {
    this.waitListeners.add(listener);
    return () => this.waitListeners.delete(listener);
  }

  open(doc: Y.Doc): StoredUpdates {
    const origin = Symbol('stored');
    let open = true;
    let settle = () => {};
    const loaded = new Promise<void>((resolve) => (settle = resolve));
    this.started.push(() => {
      if (open) Y.transact(doc, () => this.rows.forEach((row) => Y.applyUpdate(doc, row)), origin);
      settle();
    });
    const store = (update: Uint8Array, from: unknown) => {
      if (from !== origin) this.started.push(() => this.rows.push(update));
    };
    doc.on('update', store);
    return {
      loaded,
      origin,
      written: () =>
        new Promise<void>((resolve) => {
          this.started.push(resolve);
          for (const listener of this.waitListeners) listener();
        }),
      // Writes already started still complete; a load cut short counts as done.
      close: async () => {
        open = false;
        doc.off('update', store);
        settle();
      },
    };
  }

  /** Loads, writes and waits for writes not yet completed. */
  get pending(): number {
    return this.started.length;
  }

  /** Completes every load and write started so far, in order. */
  flush(): void {
    for (const complete of this.started.splice(0)) complete();
  }
}

interface Member {
  receive(update: Uint8Array): void;
  open: boolean;
}

/** One note's channel between the windows of an installation. */
export class FakeLocalChannel {
  /** Every update posted, by any window. */
  readonly posted: Uint8Array[] = [];
  private readonly members = new Set<Member>();
  private readonly waiting: { to: Member; update: Uint8Array }[] = [];

  open(receive: (update: Uint8Array) => void): LocalChannel {
    const member: Member = { receive, open: true };
    this.members.add(member);
    return {
      post: (update) => {
        // As a closed BroadcastChannel does.
        if (!member.open) throw new Error('InvalidStateError: the channel is closed');
        this.posted.push(update);
        for (const to of this.members) if (to !== member) this.waiting.push({ to, update });
      },
      close: () => {
        member.open = false;
        this.members.delete(member);
      },
    };
  }

  /** Delivers every waiting message, including those posted while delivering; a closed window gets none. */
  flush(): void {
    for (let next = this.waiting.shift(); next; next = this.waiting.shift()) {
      if (next.to.open) next.to.receive(next.update);
    }
  }
}

/** The upload queue: additions wait until flushed, then count as queued. */
export class FakeUploadQueue implements UploadQueue {
  readonly queued: Uint8Array[] = [];
  private readonly waiting: (() => void)[] = [];

  add(update: Uint8Array): Promise<void> {
    return new Promise((resolve) =>
      this.waiting.push(() => {
        this.queued.push(update);
        resolve();
      }),
    );
  }

  get pending(): number {
    return this.waiting.length;
  }

  flush(): void {
    for (const complete of this.waiting.splice(0)) complete();
  }
}

export class FakePosition implements PositionStore {
  constructor(public value = 0) {}
  async read(): Promise<number> {
    return this.value;
  }
  async write(position: number): Promise<void> {
    this.value = position;
  }
}

/** One installation's ports for one note; open several documents on it for several windows. */
export class FakeNoteDevice {
  readonly store = new FakeStoredUpdates();
  readonly channel = new FakeLocalChannel();
  readonly uploads = new FakeUploadQueue();
  readonly position = new FakePosition();

  ports(): NoteDocPorts {
    return {
      openStore: (doc) => this.store.open(doc),
      openChannel: (receive) => this.channel.open(receive),
      uploads: this.uploads,
      position: this.position,
    };
  }

  /**
   * Completes the store's loads and writes whenever a document waits for
   * them, until `work` settles; for tests about what comes after the store.
   */
  async storing<T>(work: Promise<T>): Promise<T> {
    const stop = this.store.onWaitForWrites(() => queueMicrotask(() => this.store.flush()));
    this.store.flush();
    try {
      return await work;
    } finally {
      stop();
    }
  }

  /** Completes every stored write and load, delivery between windows and queued upload. */
  flush(): void {
    this.store.flush();
    this.channel.flush();
    this.uploads.flush();
  }
}
