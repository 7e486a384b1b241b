import { randomInt, randomUUID } from 'node:crypto';
import type { IncomingMessage, Server } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type WebSocket } from 'ws';
import type { Cluster } from '../cluster';
import type { ServiceContext } from '../context';
import type { Claims } from '../db';
import { claimsFor, sameText } from '../keys';
import { topicRights } from './access';
import { Channel, PresenceTable, type ChannelConfig, type Peer } from './channel';
import { ChangeFeed, bindingMatches, validFilter, type ChangeBinding, type ChangeEvent } from './changes';
import { decodeBinary, decodeText, encodeText, reply, type BroadcastFrame, type Message } from './protocol';

const PATH = '/realtime/v1/websocket';

interface Connection extends Peer {
  channels: Map<string, Channel>;
  apiKey: string;
}

function subTopic(topic: string): string {
  return topic.replace(/^realtime:/i, '');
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

  private constructor(private readonly ctx: ServiceContext) {}

  static async start(ctx: ServiceContext, server: Server, cluster: Cluster): Promise<Realtime> {
    const realtime = new Realtime(ctx);
    realtime.feed = await ChangeFeed.start(ctx, cluster, (change) => realtime.deliverChange(change));
    server.on('upgrade', (req, socket, head) => realtime.upgrade(req, socket, head));
    return realtime;
  }

  close(): void {
    for (const client of this.sockets.clients) client.terminate();
    this.sockets.close();
    void this.feed?.close();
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
      sendMessage: (message) => ws.readyState === ws.OPEN && ws.send(encodeText(message)),
      sendFrame: (frame) => ws.readyState === ws.OPEN && ws.send(frame),
    };
    let work = Promise.resolve();
    ws.on('message', (data, isBinary) => {
      work = work
        .then(() => this.receive(connection, data as Buffer, isBinary))
        .catch((error) => {
          console.error('local cloud realtime:', error);
        });
    });
    ws.on('close', () => {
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
    let canSend = true;
    if (config.isPrivate) {
      const rights = await topicRights(this.ctx.pool, claims, subTopic(message.topic));
      if (!rights.read) {
        return connection.sendMessage(
          reply(message, 'error', {
            reason: `Unauthorized: You do not have permissions to read from this Channel topic: ${subTopic(message.topic)}`,
          }),
        );
      }
      canSend = rights.write;
    }
    const previous = connection.channels.get(message.topic);
    if (previous) this.leave(previous);
    const channel = new Channel(connection, message.topic, message.joinRef, claims, config, bindings, canSend);
    connection.channels.set(message.topic, channel);
    const members = this.topics.get(message.topic) ?? new Set();
    members.add(channel);
    this.topics.set(message.topic, members);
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
    if (config.presenceEnabled) channel.send('presence_state', this.presenceOf(message.topic).state());
  }

  private presenceOf(topic: string): PresenceTable {
    const table = this.presence.get(topic) ?? new PresenceTable();
    this.presence.set(topic, table);
    return table;
  }

  private leave(channel: Channel): void {
    const peer = channel.peer as Connection;
    if (peer.channels.get(channel.topic) === channel) peer.channels.delete(channel.topic);
    this.topics.get(channel.topic)?.delete(channel);
    this.untrack(channel);
    if (!this.topics.get(channel.topic)?.size) {
      this.topics.delete(channel.topic);
      this.presence.delete(channel.topic);
    }
  }

  private untrack(channel: Channel): void {
    const meta = this.presence.get(channel.topic)?.untrack(channel);
    if (meta)
      this.presenceDiff(
        channel,
        {},
        { [channel.config.presenceKey]: { metas: [{ ...meta, phx_ref: channel.presenceRef }] } },
      );
  }

  private presenceDiff(channel: Channel, joins: Record<string, unknown>, leaves: Record<string, unknown>): void {
    for (const member of this.topics.get(channel.topic) ?? []) {
      if (member.config.presenceEnabled) member.send('presence_diff', { joins, leaves });
    }
  }

  private presenceEvent(connection: Connection, message: Message): void {
    const channel = connection.channels.get(message.topic);
    if (!channel || !channel.canSend)
      return connection.sendMessage(reply(message, 'error', { reason: 'Unauthorized' }));
    if (message.payload.event === 'track') {
      const meta = (message.payload.payload ?? {}) as Record<string, unknown>;
      this.presence.get(channel.topic)?.untrack(channel);
      this.presenceOf(channel.topic).track(channel, meta);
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
    if (!channel || !channel.canSend) {
      if (frame.ref) connection.sendMessage(reply(request, 'error', { reason: 'Unauthorized' }));
      return;
    }
    for (const member of this.topics.get(frame.topic) ?? []) {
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
      for (const member of this.topics.get(`realtime:${topic}`) ?? []) {
        if (member.config.isPrivate === (item.private === true)) member.sendBroadcast(payload);
      }
    }
    return 202;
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

  // Updates carry only the key of the old row; deletes the old row, which the
  // subscriber was allowed to read.
  private oldValues(change: ChangeEvent): Record<string, unknown> {
    if (!change.oldRecord) return {};
    if (change.type === 'DELETE') return change.oldRecord;
    const key = this.ctx.catalog.relations.get(change.table)?.primaryKey ?? [];
    return Object.fromEntries(key.map((column) => [column, change.oldRecord![column]]));
  }
}
