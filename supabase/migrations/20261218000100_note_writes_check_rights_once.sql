-- Writes to notes check the caller's role once per statement instead of once
-- per row. The per-row helper ran a membership lookup for every row the
-- statement scanned, so a change of a few hundred notes cost a lookup for each
-- note of the table. The folders in which the caller holds at least a role
-- are gathered a single time (an uncorrelated subquery) and rows are matched
-- against them. Who may do what is unchanged: editors and admins create and
-- change notes, admins delete them.

create function private.my_folder_ids_with_role(min_role text) returns setof uuid
language sql stable security definer set search_path = '' as $$
  select m.folder_id from public.folder_members m
  where m.user_id = auth.uid() and public.role_rank(m.role) >= public.role_rank(min_role)
$$;
revoke all on function private.my_folder_ids_with_role(text) from public, anon;
grant execute on function private.my_folder_ids_with_role(text) to authenticated, service_role;

drop policy "editors create" on public.notes;
create policy "editors create" on public.notes for insert to authenticated
  with check (folder_id in (select private.my_folder_ids_with_role('editor')) and created_by = auth.uid());

drop policy "editors change" on public.notes;
create policy "editors change" on public.notes for update to authenticated
  using (folder_id in (select private.my_folder_ids_with_role('editor')))
  with check (folder_id in (select private.my_folder_ids_with_role('editor')));

drop policy "admins delete" on public.notes;
create policy "admins delete" on public.notes for delete to authenticated
  using (folder_id in (select private.my_folder_ids_with_role('admin')));
