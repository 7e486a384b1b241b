-- Hosted realtime cannot test row-level security on a deleted row: it sends
-- every delete of a published table, as its primary key, to every subscriber
-- of the table. A removal from folder_members would tell every signed-in
-- subscriber which user left which folder. So memberships leave the public
-- change feed; each change of one is announced to its user alone, as the
-- broadcast "membership" on the user's private channel "tavrel-sync-<user id>",
-- which wakes that user's sync engine to pull its memberships again.

alter publication supabase_realtime drop table public.folder_members;

create function public.announce_membership() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  member public.folder_members := case when tg_op = 'DELETE' then old else new end;
begin
  perform realtime.send(
    jsonb_build_object('folder_id', member.folder_id, 'change', lower(tg_op)),
    'membership',
    'tavrel-sync-' || member.user_id::text,
    true);
  return null;
end $$;
revoke all on function public.announce_membership() from public, anon, authenticated;

create trigger announce after insert or update or delete on public.folder_members
  for each row execute function public.announce_membership();
