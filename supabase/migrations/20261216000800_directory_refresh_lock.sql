-- Two refreshes of the streaming directory replace it one after the other,
-- never interleaved (which would collide on the primary key).
create or replace function public.replace_twitch_games(rows jsonb) returns void
language plpgsql volatile security definer set search_path = '' as $$
begin
  perform pg_advisory_xact_lock(hashtextextended('twitch_games:replace', 0));
  delete from public.twitch_games;
  insert into public.twitch_games (twitch_id, name, box_art_url, rank)
  select r.twitch_id, r.name, r.box_art_url, r.rank
  from jsonb_to_recordset(rows) as r (twitch_id text, name text, box_art_url text, rank integer);
end $$;
