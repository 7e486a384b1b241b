// Test support: one note's share of the cloud service in memory, with its
// rules (only editors append rows and broadcast; compaction under the same
// rules as compact_note, on the service's own clock) and a channel whose
// deliveries wait in a queue until the test flushes them.
import type {
  ChannelStatus,
  CompactedState,
  NoteChannel,
  NoteChannelEvents,
  NoteCloud,
  PresenceMeta,
  UpdateRow,
} from './noteCloud';

export type Role = 'viewer' | 'editor';

interface StoredRow extends UpdateRow {
  /** Service time in seconds when the row was written. */
  at: number;
}

interface Member {
  key: string;
  events: NoteChannelEvents;
  meta: PresenceMeta | null;
  connected: boolean;
}

/** A delivery waiting in the channel. */
export interface Delivery {
  to: Member;
  deliver(): void;
}

const COMPACT_AGE_S = 60;

export class FakeNoteService {
  state: Uint8Array | null = null;
  upto = 0;
  rows: StoredRow[] = [];
  /** Service clock in seconds; tests move it. */
  now = 0;
  /** Deliveries not yet made; tests may reorder, repeat or drop them before `flush`. */
  readonly queue: Delivery[] = [];
  /** Calls made to the service (reads, compactions, joins), for tests that count them. */
  readonly calls: string[] = [];
  private nextId = 1;
  private readonly members = new Set<Member>();

  /** A client of the note as a user with `role`; `offline()` makes every call fail. */
  client(role: Role, offline: () => boolean = () => false): NoteCloud {
    const reach = (name: string) => {
      this.calls.push(name);
      if (offline()) return Promise.reject(new Error('offline'));
      return Promise.resolve();
    };
    return {
      readCompactionPoint: async () => {
        await reach('point');
        return this.upto;
      },
      readCompacted: async (): Promise<CompactedState> => {
        await reach('state');
        return { state: this.state, upto: this.upto };
      },
      readRows: async (_noteId, after, limit) => {
        await reach('rows');
        return this.rows.filter((row) => row.id > after).slice(0, limit);
      },
      compact: async (_noteId, state, upto) => {
        await reach('compact');
        if (role !== 'editor') throw new Error('Only editors of the folder can compact its notes');
        const aged = this.rows.filter((row) => row.id <= upto && row.at < this.now - COMPACT_AGE_S);
        const point = aged.length ? aged[aged.length - 1].id : null;
        if (point === null || point <= this.upto) return;
        this.state = state;
        this.upto = point;
        this.rows = this.rows.filter((row) => row.id > point);
      },
      join: (_noteId, key, events) => {
        this.calls.push('join');
        return this.join(role, key, events);
      },
    };
  }

  /** Appends a row as an editor's upload does, and announces it on the channel. */
  append(update: Uint8Array): number {
    const row = { id: this.nextId++, update, at: this.now };
    this.rows.push(row);
    for (const member of this.members) this.send(member, () => member.events.row(update));
    return row.id;
  }

  /** Makes every waiting delivery, including those the deliveries cause. */
  flush(): void {
    while (this.queue.length) this.queue.shift()!.deliver();
  }

  private send(to: Member, deliver: () => void): void {
    this.queue.push({ to, deliver: () => to.connected && deliver() });
  }

  private presenceChanged(): void {
    const present: Record<string, PresenceMeta[]> = {};
    for (const member of this.members) if (member.meta) (present[member.key] ??= []).push(member.meta);
    for (const member of this.members) this.send(member, () => member.events.peers(present));
  }

  private join(role: Role, key: string, events: NoteChannelEvents): NoteChannel {
    const member: Member = { key, events, meta: null, connected: true };
    this.members.add(member);
    this.send(member, () => events.status('SUBSCRIBED' satisfies ChannelStatus));
    const others = () => [...this.members].filter((other) => other !== member);
    return {
      sendUpdate: (update) => {
        if (role !== 'editor') return;
        for (const other of others()) this.send(other, () => other.events.update(update));
      },
      sendPresence: (update) => {
        for (const other of others()) this.send(other, () => other.events.presence(update));
      },
      track: (meta) => {
        member.meta = meta;
        this.presenceChanged();
      },
      leave: () => {
        member.connected = false;
        this.members.delete(member);
        this.presenceChanged();
      },
    };
  }
}
