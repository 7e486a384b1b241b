-- Many notes' changed fields in one request. Each element of `changes` names
-- a note by "id" and carries only the fields changed on the device; the other
-- fields keep what the row holds. The function runs with the caller's rights,
-- so row-level security and the column grants decide every row as they do a
-- single update: a row the caller may not change is left out of the answer,
-- and a row whose new values the policies refuse fails the whole call. The
-- answer lists the notes changed.
create function public.update_notes(changes jsonb) returns table (id uuid)
language sql security invoker set search_path = '' as $$
  update public.notes n set
    title = case when c.change ? 'title' then c.change ->> 'title' else n.title end,
    icon = case when c.change ? 'icon' then c.change ->> 'icon' else n.icon end,
    sort_order = case when c.change ? 'sort_order' then (c.change ->> 'sort_order')::integer else n.sort_order end,
    content_text = case when c.change ? 'content_text' then c.change ->> 'content_text' else n.content_text end,
    deleted_at = case when c.change ? 'deleted_at' then (c.change ->> 'deleted_at')::timestamptz else n.deleted_at end
  from jsonb_array_elements(changes) as c(change)
  where n.id = (c.change ->> 'id')::uuid
  returning n.id
$$;

revoke all on function public.update_notes(jsonb) from public, anon;
grant execute on function public.update_notes(jsonb) to authenticated, service_role;
