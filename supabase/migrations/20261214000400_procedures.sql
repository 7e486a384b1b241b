-- Invites and note compaction. Definer rights with a fixed search path; each
-- procedure checks the caller's role itself.

-- The usable invite behind a token, for a signed-in caller; null when the
-- token is unknown, expired, used up or revoked.
create function public.invite_by_token(token text) returns public.folder_invites
language plpgsql stable security definer set search_path = '' as $$
declare
  inv public.folder_invites;
begin
  if auth.uid() is null then
    raise exception 'Sign in to use invites' using errcode = '42501';
  end if;
  select i.* into inv from public.folder_invites i
  join public.folders f on f.id = i.folder_id
  where i.token_hash = extensions.digest(convert_to(lower(token), 'UTF8'), 'sha256')
    and i.revoked_at is null
    and (i.expires_at is null or i.expires_at > now())
    and (i.max_uses is null or i.use_count < i.max_uses)
    and f.deleted_at is null;
  return inv;
end $$;
revoke all on function public.invite_by_token(text) from public, anon, authenticated;

create function public.create_invite(fid uuid, invite_role text, expires timestamptz default null, uses integer default null)
returns text
language plpgsql volatile security definer set search_path = '' as $$
declare
  token text;
begin
  if auth.uid() is null or not public.has_folder_role(fid, 'admin') then
    raise exception 'Only folder admins can create invites' using errcode = '42501';
  end if;
  if invite_role is null or invite_role not in ('viewer', 'editor', 'admin') then
    raise exception 'Unknown role %', invite_role using errcode = '22023';
  end if;
  if expires is not null and expires <= now() then
    raise exception 'The expiry must lie in the future' using errcode = '22023';
  end if;
  if uses is not null and uses < 1 then
    raise exception 'The use limit must be at least 1' using errcode = '22023';
  end if;
  token := encode(extensions.gen_random_bytes(24), 'hex');
  insert into public.folder_invites (folder_id, token_hash, role, created_by, expires_at, max_uses)
  values (fid, extensions.digest(convert_to(token, 'UTF8'), 'sha256'), invite_role, auth.uid(), expires, uses);
  return token;
end $$;

create function public.peek_invite(token text)
returns table (folder_name text, game_name text, member_count integer, role text)
language plpgsql stable security definer set search_path = '' as $$
declare
  inv public.folder_invites;
begin
  inv := public.invite_by_token(token);
  if inv.id is null then
    return;
  end if;
  return query
    select f.name, g.name,
           (select count(*)::integer from public.folder_members m where m.folder_id = f.id),
           inv.role
    from public.folders f join public.games g on g.id = f.game_id
    where f.id = inv.folder_id;
end $$;

create function public.accept_invite(token text) returns uuid
language plpgsql volatile security definer set search_path = '' as $$
declare
  inv public.folder_invites;
begin
  inv := public.invite_by_token(token);
  if inv.id is null then
    raise exception 'This invite is invalid, expired, used up or revoked' using errcode = 'P0002';
  end if;
  -- Lock the invite and re-check its limit so concurrent accepts cannot exceed it.
  select * into inv from public.folder_invites i where i.id = inv.id for update;
  if inv.revoked_at is not null or (inv.max_uses is not null and inv.use_count >= inv.max_uses) then
    raise exception 'This invite is invalid, expired, used up or revoked' using errcode = 'P0002';
  end if;
  if exists (select 1 from public.folder_members m where m.folder_id = inv.folder_id and m.user_id = auth.uid()) then
    -- Already a member: an invite never lowers a role, and no use is spent.
    update public.folder_members m set role = inv.role
    where m.folder_id = inv.folder_id and m.user_id = auth.uid()
      and public.role_rank(inv.role) > public.role_rank(m.role);
    return inv.folder_id;
  end if;
  insert into public.folder_members (folder_id, user_id, role) values (inv.folder_id, auth.uid(), inv.role);
  update public.folder_invites i set use_count = i.use_count + 1 where i.id = inv.id;
  return inv.folder_id;
end $$;

create function public.compact_note(nid uuid, state bytea, upto bigint) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  fid uuid;
begin
  select n.folder_id into fid from public.notes n where n.id = nid;
  if fid is null or auth.uid() is null or not public.has_folder_role(fid, 'editor') then
    raise exception 'Only editors of the folder can compact its notes' using errcode = '42501';
  end if;
  if state is null or octet_length(state) = 0 then
    raise exception 'The compacted state is empty' using errcode = '22023';
  end if;
  update public.notes set ydoc_state = state, updated_by = auth.uid() where id = nid;
  delete from public.note_updates u where u.note_id = nid and u.id <= upto;
end $$;

revoke all on function public.create_invite(uuid, text, timestamptz, integer), public.peek_invite(text),
  public.accept_invite(text), public.compact_note(uuid, bytea, bigint) from public, anon;
grant execute on function public.create_invite(uuid, text, timestamptz, integer), public.peek_invite(text),
  public.accept_invite(text), public.compact_note(uuid, bytea, bigint) to authenticated, service_role;

-- Replaces the streaming directory in one transaction; called by the
-- "twitch-games" function with service rights only.
create function public.replace_twitch_games(rows jsonb) returns void
language plpgsql volatile security definer set search_path = '' as $$
begin
  delete from public.twitch_games;
  insert into public.twitch_games (twitch_id, name, box_art_url, rank)
  select r.twitch_id, r.name, r.box_art_url, r.rank
  from jsonb_to_recordset(rows) as r (twitch_id text, name text, box_art_url text, rank integer);
end $$;
revoke all on function public.replace_twitch_games(jsonb) from public, anon, authenticated;
grant execute on function public.replace_twitch_games(jsonb) to service_role;
