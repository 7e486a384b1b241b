-- Live notes: the compaction point kept with the compacted state, and who may
-- send what on a note's channel.

-- The id of the last update row folded into ydoc_state. Rows up to it are
-- gone; a reader whose position lies below it must start from the state.
alter table public.notes add column ydoc_upto bigint not null default 0;

-- Compaction under the note's row lock: a point not above the stored one
-- changes nothing (two compactions committing in reverse order keep the
-- later point), and only rows older than 60 s on the service's own clock are
-- folded, so a device with a wrong clock cannot drop rows others still need.
create or replace function public.compact_note(nid uuid, state bytea, upto bigint) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  fid uuid;
  stored bigint;
  point bigint;
begin
  select n.folder_id, n.ydoc_upto into fid, stored from public.notes n where n.id = nid for update;
  if fid is null or auth.uid() is null or not public.has_folder_role(fid, 'editor') then
    raise exception 'Only editors of the folder can compact its notes' using errcode = '42501';
  end if;
  if state is null or octet_length(state) = 0 then
    raise exception 'The compacted state is empty' using errcode = '22023';
  end if;
  -- The same bound as the column's, also when nothing is folded.
  if octet_length(state) > 2097152 then
    raise exception 'The compacted state is larger than 2 MiB' using errcode = '23514';
  end if;
  select max(u.id) into point from public.note_updates u
    where u.note_id = nid and u.id <= upto and u.created_at < now() - interval '60 seconds';
  if point is null or point <= stored then
    return;
  end if;
  update public.notes set ydoc_state = state, ydoc_upto = point, updated_by = auth.uid() where id = nid;
  delete from public.note_updates u where u.note_id = nid and u.id <= point;
end $$;

-- Every member of the note's folder listens and shares presence; only editors
-- and admins broadcast, so a viewer's socket cannot inject document updates.
drop policy "note members talk" on realtime.messages;
create policy "note members share presence" on realtime.messages for insert to authenticated
  with check (realtime.messages.extension = 'presence' and public.note_topic_role(realtime.topic()) is not null);
create policy "note editors broadcast" on realtime.messages for insert to authenticated
  with check (
    realtime.messages.extension = 'broadcast' and public.note_topic_role(realtime.topic()) in ('editor', 'admin')
  );
