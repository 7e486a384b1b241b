-- Policy helpers that answer about rows of other users (a note's folder, a
-- folder's owner, whether someone shares a folder with the caller, the
-- caller's folders and visible games) live in schema "private", which the
-- REST interface does not expose: a signed-in user could otherwise call them
-- as procedures and learn folder and user ids from any note or folder id.
-- Policies refer to functions by identity, so they keep working unchanged.
-- The role helpers (role_rank, folder_role, has_folder_role) stay callable:
-- they only tell the caller its own role.

create schema private;
revoke all on schema private from public;
grant usage on schema private to authenticated, service_role;

alter function public.note_folder(uuid) set schema private;
alter function public.folder_owner(uuid) set schema private;
alter function public.shares_folder_with(uuid) set schema private;
alter function public.can_see_game(uuid) set schema private;
alter function public.my_folder_ids() set schema private;

-- The channel rule looked the note's folder up under its old name.
create or replace function public.note_topic_role(topic text) returns text
language plpgsql stable security definer set search_path = '' as $$
declare
  nid uuid;
begin
  if topic !~ '^note:[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$' then
    return null;
  end if;
  nid := substr(topic, 6)::uuid;
  return public.folder_role(private.note_folder(nid));
end $$;
