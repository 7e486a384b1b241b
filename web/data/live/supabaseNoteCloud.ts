// The note cloud port over supabase-js: the "notes" and "note_updates" tables,
// compact_note, and the private realtime channel "note:<id>".
import type { PostgrestError, RealtimeChannel, SupabaseClient } from '@supabase/supabase-js';
import { fromByteaHex, toByteaHex } from '../bytea';
import { fromBase64, toBase64 } from './base64';
import type {
  ChannelStatus,
  CompactedState,
  NoteChannel,
  NoteChannelEvents,
  NoteCloud,
  PresenceMeta,
  UpdateRow,
} from './noteCloud';

function checked<T>({ data, error }: { data: T; error: PostgrestError | null }): T {
  if (error) throw new Error(error.message || `The cloud answered ${error.code}`);
  return data;
}

function payloadBytes(payload: unknown): Uint8Array {
  const text = (payload as { u?: unknown } | null)?.u;
  return typeof text === 'string' ? fromBase64(text) : new Uint8Array(0);
}

export class SupabaseNoteCloud implements NoteCloud {
  constructor(private readonly client: SupabaseClient) {}

  async readCompactionPoint(noteId: string): Promise<number> {
    const row = checked(await this.client.from('notes').select('ydoc_upto').eq('id', noteId).maybeSingle());
    return Number(row?.ydoc_upto ?? 0);
  }

  async readCompacted(noteId: string): Promise<CompactedState> {
    const row = checked(await this.client.from('notes').select('ydoc_state, ydoc_upto').eq('id', noteId).maybeSingle());
    const state = typeof row?.ydoc_state === 'string' ? fromByteaHex(row.ydoc_state) : null;
    return { state: state?.length ? state : null, upto: Number(row?.ydoc_upto ?? 0) };
  }

  async readRows(noteId: string, after: number, limit: number): Promise<UpdateRow[]> {
    const rows = checked(
      await this.client
        .from('note_updates')
        .select('id, update')
        .eq('note_id', noteId)
        .gt('id', after)
        .order('id', { ascending: true })
        .limit(limit),
    );
    return (rows ?? []).map((row) => ({ id: Number(row.id), update: fromByteaHex(String(row.update)) }));
  }

  async compact(noteId: string, state: Uint8Array, upto: number): Promise<void> {
    checked(await this.client.rpc('compact_note', { nid: noteId, state: toByteaHex(state), upto }));
  }

  join(noteId: string, presenceKey: string, events: NoteChannelEvents): NoteChannel {
    const channel: RealtimeChannel = this.client.channel(`note:${noteId}`, {
      config: { private: true, broadcast: { self: false }, presence: { key: presenceKey } },
    });
    channel
      .on('broadcast', { event: 'y' }, ({ payload }) => events.update(payloadBytes(payload)))
      .on('broadcast', { event: 'aw' }, ({ payload }) => events.presence(payloadBytes(payload)))
      .on(
        'postgres_changes',
        { event: 'INSERT', schema: 'public', table: 'note_updates', filter: `note_id=eq.${noteId}` },
        ({ new: row }) => events.row(fromByteaHex(String((row as { update?: unknown }).update ?? ''))),
      )
      .on('presence', { event: 'sync' }, () => events.peers(channel.presenceState<PresenceMeta>()))
      .subscribe((status) => events.status(status as ChannelStatus));
    const send = (event: string, bytes: Uint8Array) =>
      void channel.send({ type: 'broadcast', event, payload: { u: toBase64(bytes) } });
    return {
      sendUpdate: (update) => send('y', update),
      sendPresence: (update) => send('aw', update),
      track: (meta) => void channel.track(meta),
      leave: () => void this.client.removeChannel(channel),
    };
  }
}
