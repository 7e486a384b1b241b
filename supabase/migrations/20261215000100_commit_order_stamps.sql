-- Clients pull user_games, folders and notes by "updated_at after my cursor".
-- A stamp taken from the clock when a row is written is not enough: a
-- transaction that stamps earlier but commits later than another would be
-- passed by a cursor that already saw the later stamp, and rows sharing one
-- time would be split across a page boundary.
--
-- So these rows are stamped from a per-scope counter row (a table, or one
-- user's game list) that the writing transaction keeps locked until it ends:
-- the next writer of the scope waits, and gets a later stamp only once every
-- earlier stamp of the scope is committed or rolled back. Stamps of a scope
-- are strictly increasing in commit order, and a reader that has seen one has
-- seen every committed row stamped before it.

create table public.change_stamps (
  scope text primary key,
  last_stamp timestamptz not null
);
alter table public.change_stamps enable row level security;
revoke all on public.change_stamps from public, anon, authenticated;

-- Rows written before this migration: the next stamp of each scope follows them.
insert into public.change_stamps (scope, last_stamp)
select 'folders', max(updated_at) from public.folders having count(*) > 0
union all
select 'notes', max(updated_at) from public.notes having count(*) > 0
union all
select 'user_games:' || user_id::text, max(updated_at) from public.user_games group by user_id;

create function public.stamp_in_commit_order() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  stamp_scope text := tg_table_name;
  stamp timestamptz;
begin
  -- A game list is pulled by its user only: each list is a scope of its own.
  if tg_table_name = 'user_games' then
    stamp_scope := stamp_scope || ':' || new.user_id::text;
  end if;
  insert into public.change_stamps as s (scope, last_stamp) values (stamp_scope, clock_timestamp())
  on conflict (scope) do update set last_stamp = greatest(clock_timestamp(), s.last_stamp + interval '1 microsecond')
  returning s.last_stamp into stamp;
  if tg_op = 'INSERT' then
    new.created_at := now();
  else
    new.created_at := old.created_at;
  end if;
  new.updated_at := stamp;
  return new;
end $$;
revoke all on function public.stamp_in_commit_order() from public, anon, authenticated;

drop trigger touch on public.user_games;
drop trigger touch on public.folders;
drop trigger touch on public.notes;
create trigger touch before insert or update on public.user_games for each row execute function public.stamp_in_commit_order();
create trigger touch before insert or update on public.folders for each row execute function public.stamp_in_commit_order();
create trigger touch before insert or update on public.notes for each row execute function public.stamp_in_commit_order();
