-- Service-set columns: created_at, updated_at and version are never taken
-- from clients; updated_at moves on every write, even twice in one transaction.

create function public.touch_row() returns trigger
language plpgsql set search_path = '' as $$
begin
  if tg_op = 'INSERT' then
    new.created_at := now();
    new.updated_at := clock_timestamp();
  else
    new.created_at := old.created_at;
    new.updated_at := greatest(clock_timestamp(), old.updated_at + interval '1 microsecond');
  end if;
  return new;
end $$;

create function public.touch_member() returns trigger
language plpgsql set search_path = '' as $$
begin
  if tg_op = 'INSERT' then
    new.joined_at := now();
    new.updated_at := clock_timestamp();
  else
    new.joined_at := old.joined_at;
    new.folder_id := old.folder_id;
    new.user_id := old.user_id;
    new.updated_at := greatest(clock_timestamp(), old.updated_at + interval '1 microsecond');
  end if;
  return new;
end $$;

create function public.bump_note_version() returns trigger
language plpgsql set search_path = '' as $$
begin
  if tg_op = 'INSERT' then
    new.version := 1;
  else
    new.version := old.version + 1;
    new.folder_id := old.folder_id;
    new.created_by := old.created_by;
  end if;
  return new;
end $$;

create function public.keep_folder_owner() returns trigger
language plpgsql set search_path = '' as $$
begin
  new.owner_id := old.owner_id;
  new.game_id := old.game_id;
  return new;
end $$;

create function public.number_note_update() returns trigger
language plpgsql set search_path = '' as $$
begin
  perform pg_advisory_xact_lock(hashtextextended('note_updates:' || new.note_id::text, 0));
  new.id := nextval('public.note_updates_id_seq');
  new.created_at := now();
  return new;
end $$;

-- The owner is an admin member from the moment the folder row exists.
create function public.add_folder_owner() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  insert into public.folder_members (folder_id, user_id, role)
  values (new.id, new.owner_id, 'admin')
  on conflict (folder_id, user_id) do update set role = 'admin';
  return new;
end $$;

create function public.create_profile_for_user() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  insert into public.profiles (id, display_name)
  values (new.id, left(nullif(trim(new.raw_user_meta_data ->> 'display_name'), ''), 64))
  on conflict (id) do nothing;
  return new;
end $$;

create trigger touch before insert or update on public.profiles for each row execute function public.touch_row();
create trigger touch before insert or update on public.games for each row execute function public.touch_row();
create trigger touch before insert or update on public.user_games for each row execute function public.touch_row();
create trigger touch before insert or update on public.folders for each row execute function public.touch_row();
create trigger touch before insert or update on public.folder_invites for each row execute function public.touch_row();
create trigger touch before insert or update on public.notes for each row execute function public.touch_row();
create trigger touch before insert or update on public.folder_members for each row execute function public.touch_member();
create trigger version before insert or update on public.notes for each row execute function public.bump_note_version();
create trigger keep_owner before update on public.folders for each row execute function public.keep_folder_owner();
create trigger number_update before insert on public.note_updates for each row execute function public.number_note_update();
create trigger add_owner after insert on public.folders for each row execute function public.add_folder_owner();
create trigger on_auth_user_created after insert on auth.users for each row execute function public.create_profile_for_user();

create function public.touch_twitch_game() returns trigger
language plpgsql set search_path = '' as $$
begin
  new.updated_at := clock_timestamp();
  return new;
end $$;
create trigger touch before insert or update on public.twitch_games for each row execute function public.touch_twitch_game();
