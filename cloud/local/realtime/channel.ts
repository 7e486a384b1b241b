import { randomUUID } from 'node:crypto';
import type { Claims } from '../db';
import type { ChangeBinding } from './changes';
import { encodeBroadcast, type BroadcastFrame, type Message } from './protocol';

/** Sends frames to one WebSocket connection. */
export interface Peer {
  sendMessage(message: Message): void;
  sendFrame(frame: Buffer): void;
}

export interface ChannelConfig {
  broadcastSelf: boolean;
  broadcastAck: boolean;
  presenceKey: string;
  presenceEnabled: boolean;
  isPrivate: boolean;
}

/** What a channel's member may send; every member of a public topic may send both. */
export interface SendRights {
  broadcast: boolean;
  presence: boolean;
}

/** Private and public channels of one topic name are different rooms. */
export function roomOf(topic: string, isPrivate: boolean): string {
  return `${isPrivate ? 'private' : 'public'}|${topic}`;
}

/** One joined channel of one connection. */
export class Channel {
  readonly presenceRef = randomUUID();
  trackedMeta: Record<string, unknown> | null = null;
  /** Closes the channel when its token expires. */
  expiry: ReturnType<typeof setTimeout> | null = null;

  constructor(
    readonly peer: Peer,
    readonly topic: string,
    readonly joinRef: string | null,
    public claims: Claims,
    readonly config: ChannelConfig,
    readonly bindings: ChangeBinding[],
    public rights: SendRights,
  ) {}

  get room(): string {
    return roomOf(this.topic, this.config.isPrivate);
  }

  send(event: string, payload: Record<string, unknown>, ref: string | null = null): void {
    this.peer.sendMessage({ joinRef: this.joinRef, ref, topic: this.topic, event, payload });
  }

  sendBroadcast(frame: BroadcastFrame | Record<string, unknown>): void {
    const binary = Buffer.isBuffer((frame as BroadcastFrame).payload)
      ? encodeBroadcast({ ...(frame as BroadcastFrame), topic: this.topic })
      : null;
    if (binary) {
      this.peer.sendFrame(binary);
    } else {
      this.peer.sendMessage({
        joinRef: null,
        ref: null,
        topic: this.topic,
        event: 'broadcast',
        payload: Buffer.isBuffer((frame as BroadcastFrame).payload)
          ? textBroadcast(frame as BroadcastFrame)
          : (frame as Record<string, unknown>),
      });
    }
  }
}

/** A broadcast whose names do not fit a binary frame travels as a text message. */
function textBroadcast(frame: BroadcastFrame): Record<string, unknown> {
  const payload: unknown = frame.jsonEncoded ? JSON.parse(frame.payload.toString('utf8')) : {};
  return { type: 'broadcast', event: frame.event, payload };
}

/** Presence of one topic: key to the channels tracking under it, with their metas. */
export class PresenceTable {
  private readonly entries = new Map<string, Map<Channel, Record<string, unknown>>>();

  state(): Record<string, { metas: Record<string, unknown>[] }> {
    const state: Record<string, { metas: Record<string, unknown>[] }> = {};
    for (const [key, channels] of this.entries) {
      state[key] = {
        metas: [...channels.entries()].map(([channel, meta]) => ({ ...meta, phx_ref: channel.presenceRef })),
      };
    }
    return state;
  }

  track(channel: Channel, meta: Record<string, unknown>): void {
    const key = channel.config.presenceKey;
    const channels = this.entries.get(key) ?? new Map();
    channels.set(channel, meta);
    this.entries.set(key, channels);
  }

  untrack(channel: Channel): Record<string, unknown> | null {
    const channels = this.entries.get(channel.config.presenceKey);
    const meta = channels?.get(channel) ?? null;
    if (channels && meta) {
      channels.delete(channel);
      if (!channels.size) this.entries.delete(channel.config.presenceKey);
    }
    return meta;
  }
}
