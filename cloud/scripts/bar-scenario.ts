import { createClient, type RealtimePostgresChangesPayload, type SupabaseClient } from '@supabase/supabase-js';
import WebSocket from 'ws';

export interface BarSettings {
  endpoint: string;
  publishableKey: string;
  /** Reads the confirmation link mailed to an address (the local outbox). */
  confirmationLink(email: string): Promise<string>;
}

export interface BarOutcome {
  folderId: string;
  noteId: string;
  joinedFolder: string;
  receivedInsert: Record<string, unknown>;
  outsiderFolders: unknown[];
  outsiderNotes: unknown[];
  outsiderMembers: unknown[];
}

function newClient(settings: BarSettings): SupabaseClient {
  return createClient(settings.endpoint, settings.publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket as never },
  });
}

async function newUser(settings: BarSettings, name: string): Promise<{ sb: SupabaseClient; id: string }> {
  const sb = newClient(settings);
  const email = `${name}-${Date.now().toString(36)}${Math.random().toString(36).slice(2, 6)}@example.test`;
  const password = 'bar-scenario-9';
  const signUp = await sb.auth.signUp({ email, password, options: { data: { display_name: name } } });
  if (signUp.error) throw signUp.error;
  const confirmed = await fetch(await settings.confirmationLink(email), { redirect: 'manual' });
  if (confirmed.status >= 400) throw new Error(`confirmation failed with ${confirmed.status}`);
  const signIn = await sb.auth.signInWithPassword({ email, password });
  if (signIn.error) throw signIn.error;
  return { sb, id: signIn.data.user!.id };
}

function check<T>(result: { data: T | null; error: unknown }): T {
  if (result.error) throw result.error;
  return result.data as T;
}

/**
 * Two users share a folder through an invite; the invited one receives the
 * owner's note insert as a row change; a third, uninvited user reads nothing.
 */
export async function runBarScenario(settings: BarSettings): Promise<BarOutcome> {
  const owner = await newUser(settings, 'owner');
  const guest = await newUser(settings, 'guest');
  const outsider = await newUser(settings, 'outsider');
  try {
    const game = check(await owner.sb.from('games').select('id').eq('slug', 'elden-ring').single()) as { id: string };
    const folderId = crypto.randomUUID();
    check(
      await owner.sb.from('folders').insert({ id: folderId, game_id: game.id, owner_id: owner.id, name: 'Boss notes' }),
    );
    const token = check(
      await owner.sb.rpc('create_invite', { fid: folderId, invite_role: 'editor', expires: null, uses: 1 }),
    ) as string;
    const joinedFolder = check(await guest.sb.rpc('accept_invite', { token })) as string;

    const received = new Promise<Record<string, unknown>>((resolve, reject) => {
      guest.sb
        .channel(`tavrel-sync-${guest.id}`)
        .on(
          'postgres_changes',
          { event: 'INSERT', schema: 'public', table: 'notes', filter: `folder_id=eq.${folderId}` },
          (payload: RealtimePostgresChangesPayload<Record<string, unknown>>) =>
            resolve(payload.new as Record<string, unknown>),
        )
        .subscribe((status, error) => {
          if (status === 'SUBSCRIBED') {
            const noteId = crypto.randomUUID();
            owner.sb
              .from('notes')
              .insert({ id: noteId, folder_id: folderId, title: 'Malenia', created_by: owner.id })
              .then(({ error: insertError }) => insertError && reject(insertError));
          } else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') reject(error ?? new Error(status));
        });
    });
    const receivedInsert = await received;
    return {
      folderId,
      noteId: String(receivedInsert.id),
      joinedFolder,
      receivedInsert,
      outsiderFolders: check(await outsider.sb.from('folders').select('*').eq('id', folderId)),
      outsiderNotes: check(await outsider.sb.from('notes').select('*').eq('folder_id', folderId)),
      outsiderMembers: check(await outsider.sb.from('folder_members').select('*').eq('folder_id', folderId)),
    };
  } finally {
    for (const user of [owner, guest, outsider]) await user.sb.removeAllChannels();
  }
}
