// Phoenix channel messages as realtime-js speaks them (serializer version
// 2.0.0): JSON arrays [join_ref, ref, topic, event, payload], and binary frames
// for user broadcasts (kind 3 from clients, kind 4 to clients).

export interface Message {
  joinRef: string | null;
  ref: string | null;
  topic: string;
  event: string;
  payload: Record<string, unknown>;
}

/** A user broadcast whose payload is kept in its wire encoding. */
export interface BroadcastFrame {
  joinRef: string | null;
  ref: string | null;
  topic: string;
  event: string;
  metadata: string;
  jsonEncoded: boolean;
  payload: Buffer;
}

const USER_BROADCAST_PUSH = 3;
const USER_BROADCAST = 4;
const JSON_ENCODING = 1;

export function decodeText(text: string): Message | null {
  const parsed = JSON.parse(text) as unknown;
  if (!Array.isArray(parsed) || parsed.length !== 5 || typeof parsed[2] !== 'string' || typeof parsed[3] !== 'string')
    return null;
  const payload = parsed[4] && typeof parsed[4] === 'object' ? (parsed[4] as Record<string, unknown>) : {};
  return { joinRef: parsed[0] ?? null, ref: parsed[1] ?? null, topic: parsed[2], event: parsed[3], payload };
}

export function decodeBinary(data: Buffer): BroadcastFrame | null {
  if (data.length < 7 || data[0] !== USER_BROADCAST_PUSH) return null;
  const lengths = [data[1], data[2], data[3], data[4], data[5]];
  const jsonEncoded = data[6] === JSON_ENCODING;
  let offset = 7;
  const [joinRef, ref, topic, event, metadata] = lengths.map((length) => {
    const value = data.subarray(offset, offset + length).toString('latin1');
    offset += length;
    return value;
  });
  if (offset > data.length) return null;
  return {
    joinRef: joinRef || null,
    ref: ref || null,
    topic,
    event,
    metadata,
    jsonEncoded,
    payload: data.subarray(offset),
  };
}

export function encodeText(message: Message): string {
  return JSON.stringify([message.joinRef, message.ref, message.topic, message.event, message.payload]);
}

/** The binary frame, or null when a name is longer than its one-byte length field allows. */
export function encodeBroadcast(frame: BroadcastFrame): Buffer | null {
  const topic = Buffer.from(frame.topic, 'utf8');
  const event = Buffer.from(frame.event, 'utf8');
  const metadata = Buffer.from(frame.metadata, 'utf8');
  if (Math.max(topic.length, event.length, metadata.length) > 255) return null;
  const header = Buffer.from([
    USER_BROADCAST,
    topic.length,
    event.length,
    metadata.length,
    frame.jsonEncoded ? JSON_ENCODING : 0,
  ]);
  return Buffer.concat([header, topic, event, metadata, frame.payload]);
}

export function reply(request: Message, status: 'ok' | 'error', response: Record<string, unknown> = {}): Message {
  return {
    joinRef: request.joinRef,
    ref: request.ref,
    topic: request.topic,
    event: 'phx_reply',
    payload: { status, response },
  };
}
