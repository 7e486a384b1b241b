-- Row-level security: folder, note and update rows are visible to folder
-- members only; viewers read, editors write notes, admins manage the folder,
-- its members and invites; users see and change only their own game list and
-- profile. The helpers run with definer rights so that policies do not recurse
-- into folder_members' own policy.

create function public.role_rank(r text) returns integer
language sql immutable set search_path = '' as $$
  select case r when 'viewer' then 1 when 'editor' then 2 when 'admin' then 3 else 0 end
$$;

create function public.folder_role(fid uuid) returns text
language sql stable security definer set search_path = '' as $$
  select m.role from public.folder_members m
  where m.folder_id = fid and m.user_id = auth.uid()
$$;

create function public.has_folder_role(fid uuid, min_role text) returns boolean
language sql stable security definer set search_path = '' as $$
  select coalesce(public.role_rank(public.folder_role(fid)) >= public.role_rank(min_role), false)
$$;

create function public.note_folder(nid uuid) returns uuid
language sql stable security definer set search_path = '' as $$
  select n.folder_id from public.notes n where n.id = nid
$$;

create function public.folder_owner(fid uuid) returns uuid
language sql stable security definer set search_path = '' as $$
  select f.owner_id from public.folders f where f.id = fid
$$;

create function public.shares_folder_with(uid uuid) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (
    select 1 from public.folder_members mine
    join public.folder_members theirs on theirs.folder_id = mine.folder_id
    where mine.user_id = auth.uid() and theirs.user_id = uid)
$$;

create function public.can_see_game(gid uuid) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (select 1 from public.user_games ug where ug.game_id = gid and ug.user_id = auth.uid())
      or exists (select 1 from public.folders f join public.folder_members m on m.folder_id = f.id
                 where f.game_id = gid and m.user_id = auth.uid())
$$;

revoke all on function public.folder_role(uuid), public.has_folder_role(uuid, text), public.note_folder(uuid),
  public.folder_owner(uuid), public.shares_folder_with(uuid), public.can_see_game(uuid) from public, anon;
grant execute on function public.folder_role(uuid), public.has_folder_role(uuid, text), public.note_folder(uuid),
  public.folder_owner(uuid), public.shares_folder_with(uuid), public.can_see_game(uuid) to authenticated, service_role;

alter table public.profiles enable row level security;
alter table public.games enable row level security;
alter table public.user_games enable row level security;
alter table public.folders enable row level security;
alter table public.folder_members enable row level security;
alter table public.folder_invites enable row level security;
alter table public.notes enable row level security;
alter table public.note_updates enable row level security;
alter table public.twitch_games enable row level security;

-- Table privileges: nothing for anonymous callers but the streaming directory;
-- column lists where only some columns may be written.
revoke all on public.profiles, public.games, public.user_games, public.folders, public.folder_members,
  public.folder_invites, public.notes, public.note_updates, public.twitch_games from anon, authenticated;
grant select on public.twitch_games to anon, authenticated;
grant select, update (display_name) on public.profiles to authenticated;
grant select, insert, update (name, is_custom) on public.games to authenticated;
grant select, insert, update, delete on public.user_games to authenticated;
grant select, insert, delete on public.folders to authenticated;
grant update (name, icon, color, sort_order, deleted_at) on public.folders to authenticated;
grant select, delete, update (role) on public.folder_members to authenticated;
grant select (id, folder_id, role, created_by, expires_at, max_uses, use_count, revoked_at, created_at, updated_at),
  update (revoked_at) on public.folder_invites to authenticated;
grant select, delete on public.notes to authenticated;
grant insert (id, folder_id, title, icon, sort_order, content_text, created_by, updated_by, deleted_at),
  update (title, icon, sort_order, content_text, updated_by, deleted_at) on public.notes to authenticated;
grant select, insert (note_id, update, client_id, user_id) on public.note_updates to authenticated;
grant all on public.profiles, public.games, public.user_games, public.folders, public.folder_members,
  public.folder_invites, public.notes, public.note_updates, public.twitch_games to service_role;
grant usage on sequence public.note_updates_id_seq to authenticated, service_role;

create policy "own or co-member profile" on public.profiles for select to authenticated
  using (id = auth.uid() or public.shares_folder_with(id));
create policy "own profile" on public.profiles for update to authenticated
  using (id = auth.uid()) with check (id = auth.uid());

create policy "listed games" on public.games for select to authenticated
  using (slug is not null or created_by = auth.uid() or public.can_see_game(id));
create policy "create own custom games" on public.games for insert to authenticated
  with check (is_custom and slug is null and created_by = auth.uid());
create policy "rename own custom games" on public.games for update to authenticated
  using (created_by = auth.uid()) with check (is_custom and slug is null and created_by = auth.uid());

create policy "own list" on public.user_games for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());

create policy "members read" on public.folders for select to authenticated
  using (owner_id = auth.uid() or public.has_folder_role(id, 'viewer'));
create policy "owner creates" on public.folders for insert to authenticated
  with check (owner_id = auth.uid());
create policy "admins change" on public.folders for update to authenticated
  using (public.has_folder_role(id, 'admin')) with check (public.has_folder_role(id, 'admin'));
create policy "owner deletes" on public.folders for delete to authenticated
  using (owner_id = auth.uid());

create policy "members read" on public.folder_members for select to authenticated
  using (user_id = auth.uid() or public.has_folder_role(folder_id, 'viewer'));
create policy "admins set roles" on public.folder_members for update to authenticated
  using (public.has_folder_role(folder_id, 'admin') and user_id <> public.folder_owner(folder_id))
  with check (public.has_folder_role(folder_id, 'admin') and user_id <> public.folder_owner(folder_id));
create policy "admins remove, members leave" on public.folder_members for delete to authenticated
  using ((user_id = auth.uid() or public.has_folder_role(folder_id, 'admin'))
         and user_id <> public.folder_owner(folder_id));

create policy "admins read" on public.folder_invites for select to authenticated
  using (public.has_folder_role(folder_id, 'admin'));
create policy "admins revoke" on public.folder_invites for update to authenticated
  using (public.has_folder_role(folder_id, 'admin')) with check (public.has_folder_role(folder_id, 'admin'));

create policy "members read" on public.notes for select to authenticated
  using (public.has_folder_role(folder_id, 'viewer'));
create policy "editors create" on public.notes for insert to authenticated
  with check (public.has_folder_role(folder_id, 'editor') and created_by = auth.uid());
create policy "editors change" on public.notes for update to authenticated
  using (public.has_folder_role(folder_id, 'editor')) with check (public.has_folder_role(folder_id, 'editor'));
create policy "admins delete" on public.notes for delete to authenticated
  using (public.has_folder_role(folder_id, 'admin'));

create policy "members read" on public.note_updates for select to authenticated
  using (public.has_folder_role(public.note_folder(note_id), 'viewer'));
create policy "editors append" on public.note_updates for insert to authenticated
  with check (user_id = auth.uid() and public.has_folder_role(public.note_folder(note_id), 'editor'));

create policy "everyone reads" on public.twitch_games for select to anon, authenticated using (true);
