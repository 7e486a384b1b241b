-- Row changes the clients follow, and who may join the private channels:
-- "tavrel-sync-<user id>" only that user, "note:<note id>" only members of
-- the note's folder (every member may send: presence travels as broadcast too).

alter publication supabase_realtime add table
  public.user_games, public.folders, public.folder_members, public.notes, public.note_updates;

create function public.note_topic_role(topic text) returns text
language plpgsql stable security definer set search_path = '' as $$
declare
  nid uuid;
begin
  if topic !~ '^note:[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$' then
    return null;
  end if;
  nid := substr(topic, 6)::uuid;
  return public.folder_role(public.note_folder(nid));
end $$;
revoke all on function public.note_topic_role(text) from public, anon;
grant execute on function public.note_topic_role(text) to authenticated;

create policy "own sync channel listen" on realtime.messages for select to authenticated
  using (realtime.topic() = 'tavrel-sync-' || auth.uid()::text);
create policy "own sync channel send" on realtime.messages for insert to authenticated
  with check (realtime.topic() = 'tavrel-sync-' || auth.uid()::text);
create policy "note members listen" on realtime.messages for select to authenticated
  using (public.note_topic_role(realtime.topic()) is not null);
create policy "note members talk" on realtime.messages for insert to authenticated
  with check (public.note_topic_role(realtime.topic()) is not null);
