-- Tables of the Tavrel cloud: games, per-user game lists, shared folders with
-- members and invites, notes with their content update log, profiles and the
-- streaming directory.

create extension if not exists pgcrypto with schema extensions;

create table public.profiles (
  id uuid primary key references auth.users (id) on delete cascade,
  display_name text check (char_length(display_name) <= 64),
  username text unique check (username ~ '^[a-z0-9_]{3,32}$'),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.games (
  id uuid primary key default gen_random_uuid(),
  slug text unique,
  name text not null check (char_length(name) between 1 and 200),
  is_custom boolean not null default false,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.user_games (
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  game_id uuid not null references public.games (id) on delete cascade,
  sort_order integer not null default 0,
  pinned boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz,
  primary key (user_id, game_id)
);
create index user_games_user_updated on public.user_games (user_id, updated_at);

create table public.folders (
  id uuid primary key default gen_random_uuid(),
  game_id uuid not null references public.games (id) on delete cascade,
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text not null check (char_length(name) <= 200),
  icon text,
  color text,
  sort_order integer not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);
create index folders_updated on public.folders (updated_at);
create index folders_game on public.folders (game_id);

create table public.folder_members (
  folder_id uuid not null references public.folders (id) on delete cascade,
  -- Refers to the profile so that member lists can embed it.
  user_id uuid not null references public.profiles (id) on delete cascade,
  role text not null check (role in ('viewer', 'editor', 'admin')),
  joined_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  primary key (folder_id, user_id)
);
create index folder_members_user on public.folder_members (user_id);

create table public.folder_invites (
  id uuid primary key default gen_random_uuid(),
  folder_id uuid not null references public.folders (id) on delete cascade,
  -- sha256 of the token; the token itself is shown once and never stored.
  token_hash bytea not null unique,
  role text not null check (role in ('viewer', 'editor', 'admin')),
  created_by uuid references auth.users (id) on delete set null,
  expires_at timestamptz,
  max_uses integer check (max_uses is null or max_uses > 0),
  use_count integer not null default 0,
  revoked_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index folder_invites_folder on public.folder_invites (folder_id);

create table public.notes (
  id uuid primary key default gen_random_uuid(),
  folder_id uuid not null references public.folders (id) on delete cascade,
  title text not null default '',
  icon text,
  sort_order integer not null default 0,
  content_text text not null default '' check (char_length(content_text) <= 20000),
  ydoc_state bytea,
  version bigint not null default 1,
  created_by uuid default auth.uid() references auth.users (id) on delete set null,
  updated_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);
create index notes_folder on public.notes (folder_id);
create index notes_updated on public.notes (updated_at);

create sequence public.note_updates_id_seq;
create table public.note_updates (
  -- Assigned by a trigger under a per-note lock, so ids of one note ascend in
  -- commit order and readers paging by id never skip a late commit.
  id bigint primary key default nextval('public.note_updates_id_seq'),
  note_id uuid not null references public.notes (id) on delete cascade,
  update bytea not null check (octet_length(update) > 0),
  client_id text,
  user_id uuid default auth.uid() references auth.users (id) on delete set null,
  created_at timestamptz not null default now()
);
alter sequence public.note_updates_id_seq owned by public.note_updates.id;
create index note_updates_note_id on public.note_updates (note_id, id);

create table public.twitch_games (
  twitch_id text primary key,
  name text not null,
  box_art_url text,
  rank integer not null,
  updated_at timestamptz not null default now()
);
create index twitch_games_rank on public.twitch_games (rank);
