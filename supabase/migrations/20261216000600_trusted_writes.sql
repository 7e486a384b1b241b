-- Writes that no longer trust the request.

-- A game list may name only games the user can already see (the catalogue,
-- the user's own custom games, games of the user's folders). The foreign key
-- check alone ignores row-level security: adding a hidden custom game's id
-- would have made it readable, and told apart ids that exist from ids that do
-- not.
drop policy "own list" on public.user_games;
create policy "own list" on public.user_games for select to authenticated using (user_id = auth.uid());
create policy "own list removes" on public.user_games for delete to authenticated using (user_id = auth.uid());
create policy "own list adds visible games" on public.user_games for insert to authenticated
  with check (user_id = auth.uid() and exists (select 1 from public.games g where g.id = user_games.game_id));
create policy "own list changes" on public.user_games for update to authenticated
  using (user_id = auth.uid())
  with check (user_id = auth.uid() and exists (select 1 from public.games g where g.id = user_games.game_id));

-- The author of a note's latest change is whoever made it.
create function public.set_note_author() returns trigger
language plpgsql set search_path = '' as $$
begin
  if auth.uid() is not null then
    new.updated_by := auth.uid();
  elsif tg_op = 'UPDATE' then
    new.updated_by := coalesce(new.updated_by, old.updated_by);
  end if;
  return new;
end $$;
revoke all on function public.set_note_author() from public, anon, authenticated;
create trigger set_author before insert or update on public.notes
  for each row execute function public.set_note_author();

-- Bounds on what one member can store for every other member to download:
-- content sized for real notes with plenty of room (note text is capped at
-- 20,000 characters), short labels. Not validated against rows written
-- before, so the migration applies to any existing project; every new write
-- is checked, compaction included.
alter table public.notes
  add constraint notes_title_length check (char_length(title) <= 200) not valid,
  add constraint notes_icon_length check (char_length(icon) <= 32) not valid,
  add constraint notes_state_size check (octet_length(ydoc_state) <= 2097152) not valid;
alter table public.note_updates
  add constraint note_updates_size check (octet_length(update) <= 524288) not valid,
  add constraint note_updates_client_length check (char_length(client_id) <= 64) not valid;
alter table public.folders
  add constraint folders_icon_length check (char_length(icon) <= 32) not valid,
  add constraint folders_color_length check (char_length(color) <= 32) not valid;
