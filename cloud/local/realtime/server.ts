import { randomInt, randomUUID } from 'node:crypto';
import type { IncomingMessage, Server } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';
import type { Cluster } from '../cluster';
import type { ServiceContext } from '../context';
import type { Claims } from '../db';
import { claimsFor, sameText } from '../keys';
import { topicRights } from './access';
import { Channel, PresenceTable, roomOf, type ChannelConfig, type Peer, type SendRights } from './channel';
import {
  ChangeFeed,
  bindingMatches,
  validFilter,
  type ChangeBinding,
  type ChangeEvent,
  type DatabaseMessage,
} from './changes';
import { decodeBinary, decodeText, encodeText, reply, type BroadcastFrame, type Message } from './protocol';

const PATH = '/realtime/v1/websocket';

interface Connection extends Peer {
  channels: Map<string, Channel>;
  apiKey: string;
  /** When the client last sent anything (heartbeats included). */
  lastSeen: number;
  ws: WebSocket;
}

export interface RealtimeSettings {
  /** A connection silent for this long is closed and its presence dropped (Phoenix's socket timeout). */
  heartbeatTimeoutMs: number;
}

export const DEFAULT_REALTIME_SETTINGS: RealtimeSettings = { heartbeatTimeoutMs: 60_000 };

const EVERY_RIGHT: SendRights = { broadcast: true, presence: true };

function subTopic(topic: string): string {
  return topic.replace(/^realtime:/i, '');
}

function unauthorized(topic: string): string {
  return `Unauthorized: You do not have permissions to read from this Channel topic: ${subTopic(topic)}`;
}

function joinConfig(payload: Record<string, unknown>): ChannelConfig {
  const config = (payload.config ?? {}) as Record<string, Record<string, unknown> | boolean | undefined>;
  const broadcast = (config.broadcast ?? {}) as Record<string, unknown>;
  const presence = (config.presence ?? {}) as Record<string, unknown>;
  return {
    broadcastSelf: broadcast.self === true,
    broadcastAck: broadcast.ack === true,
    presenceKey: typeof presence.key === 'string' && presence.key ? presence.key : randomUUID(),
    presenceEnabled: presence.enabled !== false,
    isPrivate: config.private === true,
  };
}

function changeBindings(payload: Record<string, unknown>): ChangeBinding[] | null {
  const requested = ((payload.config as Record<string, unknown> | undefined)?.postgres_changes ?? []) as Record<
    string,
    unknown
  >[];
  if (!Array.isArray(requested)) return null;
  const bindings = requested.map((item) => ({
    id: randomInt(1, 2 ** 31),
    event: String(item.event ?? '*'),
    schema: String(item.schema ?? 'public'),
    table: typeof item.table === 'string' ? item.table : undefined,
    filter: typeof item.filter === 'string' ? item.filter : undefined,
  }));
  return bindings.every((binding) => validFilter(binding.filter)) ? bindings : null;
}

/** Broadcast, presence and row changes over Phoenix channels, authorised by the database. */
export class Realtime {
  private readonly topics = new Map<string, Set<Channel>>();
  private readonly presence = new Map<string, PresenceTable>();
  private readonly sockets = new WebSocketServer({ noServer: true, maxPayload: 4 * 1024 * 1024 });
  private feed: ChangeFeed | null = null;
  private readonly connections = new Set<Connection>();
  private readonly sweep: ReturnType<typeof setInterval>;

  private constructor(
    private readonly ctx: ServiceContext,
    private readonly settings: RealtimeSettings,
  ) {
    const period = Math.max(50, Math.min(5_000, settings.heartbeatTimeoutMs / 4));
    this.sweep = setInterval(() => this.closeSilent(), period);
  }

  static async start(
    ctx: ServiceContext,
    server: Server,
    cluster: Cluster,
    settings = DEFAULT_REALTIME_SETTINGS,
  ): Promise<Realtime> {
    const realtime = new Realtime(ctx, settings);
    realtime.feed = await ChangeFeed.start(
      ctx,
      cluster,
      (change) => realtime.deliverChange(change),
      (message) => realtime.deliverDatabaseMessage(message),
    );
    server.on('upgrade', (req, socket, head) => realtime.upgrade(req, socket, head));
    return realtime;
  }

  close(): void {
    clearInterval(this.sweep);
    this.dropAll();
    this.sockets.close();
    void this.feed?.close();
  }

  /** Cuts every socket at once, as a network loss would (a test hook). */
  dropAll(): void {
    for (const client of this.sockets.clients) client.terminate();
  }

  private closeSilent(): void {
    const cutoff = Date.now() - this.settings.heartbeatTimeoutMs;
    for (const connection of this.connections) if (connection.lastSeen < cutoff) connection.ws.terminate();
  }

  private upgrade(req: IncomingMessage, socket: Duplex, head: Buffer): void {
    const url = new URL(req.url ?? '/', this.ctx.endpoint);
    const apiKey = url.searchParams.get('apikey') ?? '';
    const known = sameText(apiKey, this.ctx.keys.publishableKey) || sameText(apiKey, this.ctx.keys.secretKey);
    if (url.pathname !== PATH || !known) {
      socket.end('HTTP/1.1 401 Unauthorized\r\n\r\n');
      return;
    }
    this.sockets.handleUpgrade(req, socket, head, (ws) => this.accept(ws, apiKey));
  }

  private accept(ws: WebSocket, apiKey: string): void {
    const connection: Connection = {
      channels: new Map(),
      apiKey,
      lastSeen: Date.now(),
      ws,
      sendMessage: (message) => ws.readyState === ws.OPEN && ws.send(encodeText(message)),
      sendFrame: (frame) => ws.readyState === ws.OPEN && ws.send(frame),
    };
    this.connections.add(connection);
    let work = Promise.resolve();
    ws.on('message', (data, isBinary) => {
      connection.lastSeen = Date.now();
      work = work
        .then(() => this.receive(connection, data as Buffer, isBinary))
        .catch((error) => {
          console.error('local cloud realtime:', error);
        });
    });
    ws.on('close', () => {
      this.connections.delete(connection);
      work = work.then(() => {
        for (const channel of connection.channels.values()) this.leave(channel);
      });
    });
  }

  private async receive(connection: Connection, data: Buffer, isBinary: boolean): Promise<void> {
    if (isBinary) {
      const frame = decodeBinary(data);
      if (frame) this.broadcast(connection, frame);
      return;
    }
    const message = decodeText(data.toString('utf8'));
    if (!message) return;
    if (message.topic === 'phoenix' && message.event === 'heartbeat')
      return connection.sendMessage(reply(message, 'ok'));
    switch (message.event) {
      case 'phx_join':
        return this.join(connection, message);
      case 'phx_leave': {
        const channel = connection.channels.get(message.topic);
        if (channel) this.leave(channel);
        return connection.sendMessage(reply(message, 'ok'));
      }
      case 'access_token':
        return this.refreshToken(connection, message);
      case 'presence':
        return this.presenceEvent(connection, message);
      case 'broadcast': {
        const payload = message.payload;
        return this.broadcast(connection, {
          joinRef: message.joinRef,
          ref: message.ref,
          topic: message.topic,
          event: String(payload.event ?? ''),
          metadata: '',
          jsonEncoded: true,
          payload: Buffer.from(JSON.stringify(payload.payload ?? {})),
        });
      }
    }
  }

  private async join(connection: Connection, message: Message): Promise<void> {
    const token = typeof message.payload.access_token === 'string' ? message.payload.access_token : connection.apiKey;
    const claims = await claimsFor(this.ctx.keys, token);
    if (!claims) return connection.sendMessage(reply(message, 'error', { reason: 'Invalid token' }));
    const config = joinConfig(message.payload);
    const bindings = changeBindings(message.payload);
    if (!bindings)
      return connection.sendMessage(reply(message, 'error', { reason: 'Invalid postgres_changes filter' }));
    let rights = EVERY_RIGHT;
    if (config.isPrivate) {
      const granted = await topicRights(this.ctx.pool, claims, subTopic(message.topic));
      if (!granted.read)
        return connection.sendMessage(reply(message, 'error', { reason: unauthorized(message.topic) }));
      rights = { broadcast: granted.write, presence: granted.presence };
    }
    const previous = connection.channels.get(message.topic);
    if (previous) this.leave(previous);
    const channel = new Channel(connection, message.topic, message.joinRef, claims, config, bindings, rights);
    connection.channels.set(message.topic, channel);
    const members = this.topics.get(channel.room) ?? new Set();
    members.add(channel);
    this.topics.set(channel.room, members);
    this.watchExpiry(channel);
    connection.sendMessage(
      reply(message, 'ok', {
        postgres_changes: bindings.map(({ id, event, schema, table, filter }) => ({
          id,
          event,
          schema,
          table,
          filter,
        })),
      }),
    );
    if (config.presenceEnabled) channel.send('presence_state', this.presenceOf(channel.room).state());
  }

  private presenceOf(room: string): PresenceTable {
    const table = this.presence.get(room) ?? new PresenceTable();
    this.presence.set(room, table);
    return table;
  }

  private leave(channel: Channel): void {
    const peer = channel.peer as Connection;
    if (peer.channels.get(channel.topic) === channel) peer.channels.delete(channel.topic);
    if (channel.expiry) clearTimeout(channel.expiry);
    this.topics.get(channel.room)?.delete(channel);
    this.untrack(channel);
    if (!this.topics.get(channel.room)?.size) {
      this.topics.delete(channel.room);
      this.presence.delete(channel.room);
    }
  }

  /** Tells the client why, closes the channel and forgets it (its presence leaves). */
  private kick(channel: Channel, reason: string): void {
    channel.send('system', { status: 'error', extension: 'system', message: reason, channel: subTopic(channel.topic) });
    channel.send('phx_close', {});
    this.leave(channel);
  }

  /** A channel lives no longer than the token it was joined or last refreshed with. */
  private watchExpiry(channel: Channel): void {
    if (channel.expiry) clearTimeout(channel.expiry);
    channel.expiry = null;
    const exp = typeof channel.claims.exp === 'number' ? channel.claims.exp * 1000 : null;
    if (exp === null) return;
    // setTimeout holds at most about 24.8 days.
    const wait = Math.min(Math.max(0, exp - Date.now()), 2 ** 31 - 1);
    channel.expiry = setTimeout(() => {
      if ((channel.peer as Connection).channels.get(channel.topic) === channel) this.kick(channel, 'Token has expired');
    }, wait);
  }

  /** Reads a private channel's rights again; a caller who may no longer listen is put out. */
  private async recheck(channel: Channel): Promise<void> {
    if (!channel.config.isPrivate) return;
    const granted = await topicRights(this.ctx.pool, channel.claims, subTopic(channel.topic));
    if ((channel.peer as Connection).channels.get(channel.topic) !== channel) return;
    if (!granted.read) return this.kick(channel, unauthorized(channel.topic));
    channel.rights = { broadcast: granted.write, presence: granted.presence };
    if (!granted.presence) this.untrack(channel);
  }

  private async recheckAll(): Promise<void> {
    for (const channels of [...this.topics.values()]) {
      for (const channel of [...channels]) await this.recheck(channel);
    }
  }

  private untrack(channel: Channel): void {
    const meta = this.presence.get(channel.room)?.untrack(channel);
    if (meta)
      this.presenceDiff(
        channel,
        {},
        { [channel.config.presenceKey]: { metas: [{ ...meta, phx_ref: channel.presenceRef }] } },
      );
  }

  private presenceDiff(channel: Channel, joins: Record<string, unknown>, leaves: Record<string, unknown>): void {
    for (const member of this.topics.get(channel.room) ?? []) {
      if (member.config.presenceEnabled) member.send('presence_diff', { joins, leaves });
    }
  }

  private presenceEvent(connection: Connection, message: Message): void {
    const channel = connection.channels.get(message.topic);
    if (!channel || !channel.rights.presence)
      return connection.sendMessage(reply(message, 'error', { reason: 'Unauthorized' }));
    if (message.payload.event === 'track') {
      const meta = (message.payload.payload ?? {}) as Record<string, unknown>;
      this.presence.get(channel.room)?.untrack(channel);
      this.presenceOf(channel.room).track(channel, meta);
      this.presenceDiff(
        channel,
        { [channel.config.presenceKey]: { metas: [{ ...meta, phx_ref: channel.presenceRef }] } },
        {},
      );
    } else if (message.payload.event === 'untrack') {
      this.untrack(channel);
    }
    connection.sendMessage(reply(message, 'ok'));
  }

  private broadcast(connection: Connection, frame: BroadcastFrame): void {
    const channel = connection.channels.get(frame.topic);
    const request: Message = {
      joinRef: frame.joinRef,
      ref: frame.ref,
      topic: frame.topic,
      event: 'broadcast',
      payload: {},
    };
    if (!channel || !channel.rights.broadcast) {
      if (frame.ref) connection.sendMessage(reply(request, 'error', { reason: 'Unauthorized' }));
      return;
    }
    for (const member of this.topics.get(channel.room) ?? []) {
      if (member !== channel || channel.config.broadcastSelf) member.sendBroadcast(frame);
    }
    if (channel.config.broadcastAck && frame.ref) connection.sendMessage(reply(request, 'ok'));
  }

  /**
   * POST /realtime/v1/api/broadcast, what the client library falls back to
   * before a channel has joined: each message goes to the topic's members,
   * private topics only when the caller may send on them.
   */
  async broadcastOverHttp(claims: Claims, messages: unknown): Promise<number> {
    if (!Array.isArray(messages)) return 400;
    for (const item of messages as Record<string, unknown>[]) {
      const topic = typeof item?.topic === 'string' ? item.topic : '';
      if (!topic || typeof item.event !== 'string') return 400;
      if (item.private === true && !(await topicRights(this.ctx.pool, claims, topic)).write) return 403;
      const payload = { type: 'broadcast', event: item.event, payload: item.payload ?? {} };
      for (const member of this.topics.get(roomOf(`realtime:${topic}`, item.private === true)) ?? []) {
        member.sendBroadcast(payload);
      }
    }
    return 202;
  }

  /** A broadcast from realtime.send: private topics reach channels that joined them as private (and were let in). */
  private deliverDatabaseMessage(message: DatabaseMessage): void {
    const payload = { type: 'broadcast', event: message.event, payload: message.payload };
    for (const member of this.topics.get(roomOf(`realtime:${message.topic}`, message.isPrivate)) ?? []) {
      member.sendBroadcast(payload);
    }
    // A changed or removed membership can take away the right to a note channel.
    if (message.event === 'membership' && (message.payload as { change?: unknown })?.change !== 'insert') {
      this.recheckAll().catch((error) => console.error('local cloud realtime:', error));
    }
  }

  private async refreshToken(connection: Connection, message: Message): Promise<void> {
    const channel = connection.channels.get(message.topic);
    const claims = await claimsFor(this.ctx.keys, String(message.payload.access_token ?? ''));
    if (!channel) return;
    if (!claims) {
      channel.send('system', {
        status: 'error',
        extension: 'system',
        message: 'Invalid token',
        channel: subTopic(channel.topic),
      });
      return;
    }
    channel.claims = claims;
    this.watchExpiry(channel);
    await this.recheck(channel);
  }

  private async deliverChange(change: ChangeEvent): Promise<void> {
    for (const channels of this.topics.values()) {
      for (const channel of channels) {
        const ids = channel.bindings.filter((binding) => bindingMatches(binding, change)).map((binding) => binding.id);
        if (!ids.length || !(await this.feed!.visibleTo(channel.claims, change))) continue;
        channel.send('postgres_changes', {
          ids,
          data: {
            schema: change.schema,
            table: change.table,
            commit_timestamp: change.commitTimestamp,
            type: change.type,
            columns: change.columns,
            record: change.record ?? {},
            old_record: this.oldValues(change),
            errors: null,
          },
        });
      }
    }
  }

  // Updates and deletes carry only the key of the old row.
  private oldValues(change: ChangeEvent): Record<string, unknown> {
    if (!change.oldRecord) return {};
    const key = this.ctx.catalog.relations.get(change.table)?.primaryKey ?? [];
    return Object.fromEntries(key.map((column) => [column, change.oldRecord![column]]));
  }
}
