-- Reads of folders and notes check the caller's memberships once per query
-- instead of once per row: the caller's folder ids are gathered a single time
-- (an uncorrelated subquery) and rows are matched against them. Who may read
-- what is unchanged: any membership (viewer, editor or admin) reads.

create function public.my_folder_ids() returns setof uuid
language sql stable security definer set search_path = '' as $$
  select m.folder_id from public.folder_members m where m.user_id = auth.uid()
$$;
revoke all on function public.my_folder_ids() from public, anon;
grant execute on function public.my_folder_ids() to authenticated, service_role;

drop policy "members read" on public.folders;
create policy "members read" on public.folders for select to authenticated
  using (owner_id = auth.uid() or id in (select public.my_folder_ids()));

drop policy "members read" on public.notes;
create policy "members read" on public.notes for select to authenticated
  using (folder_id in (select public.my_folder_ids()));
