// Folder sharing over the cloud client: members, invite links and joining.
// Who may do what is decided by the service; these calls only ask.
import type { PostgrestError, SupabaseClient } from '@supabase/supabase-js';
import type { FolderRole } from './records';

/** Browser storage key of an invite token kept between the join page and sign-in. */
export const PENDING_INVITE = 'tavrel.pendingInvite';

export const ROLE_LABELS: Record<FolderRole, string> = { viewer: 'Viewer', editor: 'Editor', admin: 'Admin' };
export const ROLES: readonly FolderRole[] = ['viewer', 'editor', 'admin'];

export const ROLE_PHRASES: Record<FolderRole, string> = {
  viewer: 'view notes',
  editor: 'view and edit notes',
  admin: 'edit notes and manage the folder',
};

export const EXPIRY_CHOICES: readonly { label: string; days: number }[] = [
  { label: 'Expires in 1 day', days: 1 },
  { label: 'Expires in 7 days', days: 7 },
  { label: 'Expires in 30 days', days: 30 },
  { label: 'Never expires', days: 0 },
];

export const USE_CHOICES: readonly { label: string; uses: number }[] = [
  { label: 'No limit', uses: 0 },
  { label: '1 use', uses: 1 },
  { label: '5 uses', uses: 5 },
  { label: '10 uses', uses: 10 },
];

const DAY_MS = 86_400_000;
const TOKEN = /^[0-9a-fA-F]{16,128}$/;

export interface MemberEntry {
  userId: string;
  role: FolderRole;
  name: string;
  username: string | null;
}

export interface InviteEntry {
  id: string;
  role: FolderRole;
  expiresAt: string | null;
  maxUses: number | null;
  useCount: number;
  createdAt: string;
}

/** What an invite link leads to, as the service shows it to a signed-in user. */
export interface InvitePeek {
  folderName: string;
  gameName: string;
  memberCount: number;
  role: FolderRole;
}

export interface InviteChoice {
  role: FolderRole;
  /** 0: never expires. */
  expiryDays: number;
  /** 0: no limit. */
  uses: number;
}

function check<T>({ data, error }: { data: T | null; error: PostgrestError | null }): T {
  if (error) throw error;
  return data as T;
}

/**
 * The rows a change touched, when there must be some: the service answers a
 * change that row-level security refused with success and no row.
 */
function changedRows(answer: { data: unknown[] | null; error: PostgrestError | null }, refusal: string): void {
  const rows = check(answer);
  if (!rows || rows.length === 0) throw new Error(refusal);
}

export function inviteLink(origin: string, token: string): string {
  return `${origin}/app/join/#t=${token}`;
}

/** The token of an address fragment "#t=<16 to 128 hex digits>", or null. */
export function tokenFromFragment(hash: string): string | null {
  const token = new URLSearchParams(hash.replace(/^#/, '')).get('t');
  return token && TOKEN.test(token) ? token : null;
}

/** Invites that can still be used: not expired and not used up. */
export function usableInvites(invites: readonly InviteEntry[], now: number): InviteEntry[] {
  return invites.filter(
    (invite) =>
      (invite.expiresAt === null || Date.parse(invite.expiresAt) > now) &&
      (invite.maxUses === null || invite.useCount < invite.maxUses),
  );
}

export async function readMembers(client: SupabaseClient, folderId: string): Promise<MemberEntry[]> {
  const rows = check(
    await client
      .from('folder_members')
      .select('user_id, role, joined_at, profiles(display_name, username)')
      .eq('folder_id', folderId)
      .order('joined_at', { ascending: true }),
  ) as unknown as {
    user_id: string;
    role: FolderRole;
    profiles: { display_name: string | null; username: string | null } | null;
  }[];
  return rows.map((row) => ({
    userId: row.user_id,
    role: row.role,
    name: row.profiles?.display_name || 'Player',
    username: row.profiles?.username ?? null,
  }));
}

export async function readInvites(client: SupabaseClient, folderId: string): Promise<InviteEntry[]> {
  const rows = check(
    await client
      .from('folder_invites')
      .select('id, role, expires_at, max_uses, use_count, created_at')
      .eq('folder_id', folderId)
      .is('revoked_at', null)
      .order('created_at', { ascending: false }),
  ) as {
    id: string;
    role: FolderRole;
    expires_at: string | null;
    max_uses: number | null;
    use_count: number;
    created_at: string;
  }[];
  return rows.map((row) => ({
    id: row.id,
    role: row.role,
    expiresAt: row.expires_at,
    maxUses: row.max_uses,
    useCount: row.use_count,
    createdAt: row.created_at,
  }));
}

export async function setMemberRole(
  client: SupabaseClient,
  folderId: string,
  userId: string,
  role: FolderRole,
): Promise<void> {
  changedRows(
    await client.from('folder_members').update({ role }).eq('folder_id', folderId).eq('user_id', userId).select('role'),
    'The folder did not let you change this role.',
  );
}

/** Removes a member, or the user itself when leaving. */
export async function removeMember(client: SupabaseClient, folderId: string, userId: string): Promise<void> {
  changedRows(
    await client.from('folder_members').delete().eq('folder_id', folderId).eq('user_id', userId).select('user_id'),
    'The folder did not let this member go.',
  );
}

/** Creates an invite and returns its token, which the service keeps only as a hash. */
export async function createInvite(
  client: SupabaseClient,
  folderId: string,
  choice: InviteChoice,
  now: number,
): Promise<string> {
  return check(
    await client.rpc('create_invite', {
      fid: folderId,
      invite_role: choice.role,
      expires: choice.expiryDays ? new Date(now + choice.expiryDays * DAY_MS).toISOString() : null,
      uses: choice.uses || null,
    }),
  ) as string;
}

export async function revokeInvite(client: SupabaseClient, inviteId: string, now: number): Promise<void> {
  changedRows(
    await client
      .from('folder_invites')
      .update({ revoked_at: new Date(now).toISOString() })
      .eq('id', inviteId)
      .select('id'),
    'The folder did not let you revoke this link.',
  );
}

/** The invite behind a token, or null when the service knows no usable one. */
export async function peekInvite(client: SupabaseClient, token: string): Promise<InvitePeek | null> {
  const rows = check(await client.rpc('peek_invite', { token })) as
    { folder_name: string; game_name: string; member_count: number; role: FolderRole }[] | null;
  const row = rows?.[0];
  return row
    ? { folderName: row.folder_name, gameName: row.game_name, memberCount: row.member_count, role: row.role }
    : null;
}

/** Joins the invite's folder and returns its id. */
export async function acceptInvite(client: SupabaseClient, token: string): Promise<string> {
  return check(await client.rpc('accept_invite', { token })) as string;
}

/** The invite token kept through sign-in, if any (storage may be switched off). */
export function readPendingInvite(): string | null {
  try {
    return window.localStorage.getItem(PENDING_INVITE);
  } catch {
    return null;
  }
}

export function keepPendingInvite(token: string | null): void {
  try {
    if (token) window.localStorage.setItem(PENDING_INVITE, token);
    else window.localStorage.removeItem(PENDING_INVITE);
  } catch {
    // Without storage the invite lasts as long as this page.
  }
}
