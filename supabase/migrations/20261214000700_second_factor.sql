-- Once an account has a verified second factor, its data is reachable only
-- with a session that passed it (assurance level aal2): with the password
-- alone, tables, procedures and realtime channels give nothing.

create function public.second_factor_satisfied() returns boolean
language sql stable security definer set search_path = '' as $$
  select coalesce(auth.jwt() ->> 'aal', '') = 'aal2'
      or not exists (select 1 from auth.mfa_factors f where f.user_id = auth.uid() and f.status = 'verified')
$$;
revoke all on function public.second_factor_satisfied() from public, anon;
grant execute on function public.second_factor_satisfied() to authenticated, service_role;

-- Restrictive: every other policy still has to grant access as well.
do $$
declare
  target text;
begin
  foreach target in array array[
    'public.profiles', 'public.games', 'public.user_games', 'public.folders', 'public.folder_members',
    'public.folder_invites', 'public.notes', 'public.note_updates', 'public.twitch_games', 'realtime.messages']
  loop
    execute format(
      'create policy "second factor once enrolled" on %s as restrictive for all to authenticated
         using ((select public.second_factor_satisfied())) with check ((select public.second_factor_satisfied()))',
      target);
  end loop;
end $$;

-- The procedures run with definer rights, past row-level security: their
-- role checks (folder roles, invite lookup) carry the same condition.
create or replace function public.has_folder_role(fid uuid, min_role text) returns boolean
language sql stable security definer set search_path = '' as $$
  select public.second_factor_satisfied()
     and coalesce(public.role_rank(public.folder_role(fid)) >= public.role_rank(min_role), false)
$$;

-- Invites are looked up by peek_invite and accept_invite through
-- invite_by_token, which now checks first and then does the old lookup.
alter function public.invite_by_token(text) rename to find_invite;
create function public.invite_by_token(token text) returns public.folder_invites
language plpgsql stable security definer set search_path = '' as $$
begin
  if auth.uid() is not null and not public.second_factor_satisfied() then
    raise exception 'Finish signing in with your second factor to use invites' using errcode = '42501';
  end if;
  return public.find_invite(token);
end $$;
revoke all on function public.invite_by_token(text) from public, anon, authenticated;
