import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { directoryCloudOver } from '../../web/workspace/library/directoryCloud';
import {
  boxArtFor,
  loadStreamingDirectory,
  resetStreamingDirectoryForTests,
  searchStreamingDirectory,
} from '../../web/workspace/library/streamingDirectory';
import {
  client,
  enrollAuthenticator,
  outbox,
  pkceChallenge,
  signedInUser,
  startLocalService,
  totpCode,
  totpNow,
  totpStep,
  type LocalService,
} from './service-harness';
import { startTwitchStandIn, type TwitchStandIn } from './twitch-stand-in';

let service: LocalService;
let twitch: TwitchStandIn;

beforeAll(async () => {
  twitch = await startTwitchStandIn();
  service = await startLocalService({
    TWITCH_CLIENT_ID: 'client-id',
    TWITCH_CLIENT_SECRET: 'client-secret',
    TWITCH_API_BASE: `${twitch.base}/helix`,
    TWITCH_AUTH_BASE: `${twitch.base}/oauth2`,
  });
});

afterAll(async () => {
  await service?.stop();
  await twitch?.close();
});

describe('accounts', () => {
  it('signs up, refuses sign-in until confirmed, confirms from the outbox and signs in', async () => {
    const sb = client(service);
    const email = `new-${Date.now()}@example.test`;
    const emailRedirectTo = 'http://localhost:5173/auth/callback/';
    const signUp = await sb.auth.signUp({
      email,
      password: 'abcdefg1',
      options: { data: { display_name: 'Nova' }, emailRedirectTo },
    });
    expect(signUp.error).toBeNull();
    expect(signUp.data.session).toBeNull();
    const early = await sb.auth.signInWithPassword({ email, password: 'abcdefg1' });
    expect(early.error?.message).toBe('Email not confirmed');
    expect((await sb.auth.resend({ type: 'signup', email, options: { emailRedirectTo } })).error).toBeNull();
    const mails = await outbox(service, email);
    expect(mails.map((sent) => sent.kind)).toEqual(['signup', 'signup']);
    const mail = mails[mails.length - 1];
    const confirm = await fetch(mail.link, { redirect: 'manual' });
    expect(confirm.status).toBe(303);
    const landing = new URL(confirm.headers.get('location')!);
    expect(landing.origin + landing.pathname).toBe('http://localhost:5173/auth/callback/');
    expect(new URLSearchParams(landing.hash.slice(1)).get('access_token')).toBeTruthy();
    expect((await fetch(mail.link, { redirect: 'manual' })).headers.get('location')).toContain(
      'error_code=otp_expired',
    );
    const foreign = client(service);
    const elsewhere = `elsewhere-${Date.now()}@example.test`;
    await foreign.auth.signUp({
      email: elsewhere,
      password: 'abcdefg1',
      options: { emailRedirectTo: 'https://attacker.example/steal' },
    });
    const [foreignMail] = await outbox(service, elsewhere);
    expect(foreignMail.link).not.toContain('attacker');
    const wrong = await sb.auth.signInWithPassword({ email, password: 'abcdefg2' });
    expect(wrong.error?.message).toBe('Invalid login credentials');
    const signIn = await sb.auth.signInWithPassword({ email, password: 'abcdefg1' });
    expect(signIn.error).toBeNull();
    expect(signIn.data.user?.user_metadata.display_name).toBe('Nova');
    const profile = await sb.from('profiles').select('display_name, username').eq('id', signIn.data.user!.id).single();
    expect(profile.data).toEqual({ display_name: 'Nova', username: null });
    const aal = await sb.auth.mfa.getAuthenticatorAssuranceLevel();
    expect(aal.data).toMatchObject({ currentLevel: 'aal1', nextLevel: 'aal1' });
  });

  it('refuses short passwords, rotates refresh tokens, updates and signs out', async () => {
    const sb = client(service);
    const short = await sb.auth.signUp({ email: `short-${Date.now()}@example.test`, password: 'abc1' });
    expect(short.error?.message).toMatch(/Password should be at least/);
    const { sb: user, email } = await signedInUser(service, 'refresher');
    const session = (await user.auth.getSession()).data.session!;
    const refreshed = await user.auth.refreshSession();
    expect(refreshed.error).toBeNull();
    expect(refreshed.data.session?.refresh_token).not.toBe(session.refresh_token);
    // A second window refreshing with the same token at the same moment stays signed in.
    const sameMoment = await client(service).auth.refreshSession({ refresh_token: session.refresh_token });
    expect(sameMoment.error).toBeNull();
    expect(sameMoment.data.user?.id).toBe(refreshed.data.user?.id);
    const updated = await user.auth.updateUser({ data: { display_name: 'Renamed' } });
    expect(updated.data.user?.user_metadata.display_name).toBe('Renamed');
    await user.auth.resetPasswordForEmail(email, { redirectTo: 'http://localhost:5173/auth/reset/?mode=update' });
    expect((await outbox(service, email)).map((mail) => mail.kind)).toEqual(['signup', 'recovery']);
    const token = (await user.auth.getSession()).data.session!.access_token;
    expect((await user.auth.signOut()).error).toBeNull();
    const after = await client(service).auth.getUser(token);
    expect(after.error).not.toBeNull();
  });

  it('requires the second factor once one is enrolled', async () => {
    const { sb, email } = await signedInUser(service, 'guarded');
    const enrolled = await sb.auth.mfa.enroll({ factorType: 'totp', friendlyName: 'Phone' });
    expect(enrolled.error).toBeNull();
    const factor = enrolled.data!;
    expect(factor.type).toBe('totp');
    if (factor.type !== 'totp') return;
    expect(factor.totp.qr_code).toMatch(/^data:image\/svg\+xml;utf-8,<svg/);
    const bad = await sb.auth.mfa.challengeAndVerify({ factorId: factor.id, code: totpNow(factor.totp.secret, 5) });
    expect(bad.error?.message).toBe('Invalid TOTP code entered');
    // Codes from one fixed step: a step boundary between the calls must not
    // turn the replay into a fresh code.
    const step = totpStep();
    const good = await sb.auth.mfa.challengeAndVerify({
      factorId: factor.id,
      code: totpCode(factor.totp.secret, step),
    });
    expect(good.error).toBeNull();

    const again = client(service);
    expect((await again.auth.signInWithPassword({ email, password: 'correct horse 1' })).error).toBeNull();
    expect((await again.auth.mfa.getAuthenticatorAssuranceLevel()).data).toMatchObject({
      currentLevel: 'aal1',
      nextLevel: 'aal2',
    });
    const factors = await again.auth.mfa.listFactors();
    expect(factors.data?.totp.map((f) => f.id)).toEqual([factor.id]);
    expect((await again.auth.mfa.unenroll({ factorId: factor.id })).error?.message).toMatch(/AAL2/);
    const replay = await again.auth.mfa.challengeAndVerify({
      factorId: factor.id,
      code: totpCode(factor.totp.secret, step),
    });
    expect(replay.error?.message).toBe('Invalid TOTP code entered');
    const next = await again.auth.mfa.challengeAndVerify({
      factorId: factor.id,
      code: totpCode(factor.totp.secret, step + 1),
    });
    expect(next.error).toBeNull();
    expect((await again.auth.mfa.getAuthenticatorAssuranceLevel()).data).toMatchObject({
      currentLevel: 'aal2',
      nextLevel: 'aal2',
    });
    expect((await again.auth.mfa.unenroll({ factorId: factor.id })).error).toBeNull();
  });
});

describe('a second factor guards the account', () => {
  async function guardedUser(name: string) {
    const owner = await signedInUser(service, name);
    const game = await owner.sb.from('games').select('id').eq('slug', 'valorant').single();
    const folderId = crypto.randomUUID();
    const noteId = crypto.randomUUID();
    expect(
      (
        await owner.sb
          .from('folders')
          .insert({ id: folderId, game_id: game.data!.id, owner_id: owner.id, name: 'Mine' })
      ).error,
    ).toBeNull();
    expect(
      (await owner.sb.from('notes').insert({ id: noteId, folder_id: folderId, title: 'Secret', created_by: owner.id }))
        .error,
    ).toBeNull();
    const { factorId, device } = await enrollAuthenticator(owner.sb);
    const passwordOnly = client(service);
    expect(
      (await passwordOnly.auth.signInWithPassword({ email: owner.email, password: 'correct horse 1' })).error,
    ).toBeNull();
    return { ...owner, folderId, noteId, factorId, device, passwordOnly };
  }

  it('gives a password-only session none of the data, through tables, procedures or realtime', async () => {
    const user = await guardedUser('guarded-data');
    const sb = user.passwordOnly;
    for (const table of ['folders', 'notes', 'folder_members', 'profiles', 'user_games', 'games']) {
      expect({ table, rows: (await sb.from(table).select('*')).data }).toEqual({ table, rows: [] });
    }
    const insert = await sb
      .from('notes')
      .insert({ id: crypto.randomUUID(), folder_id: user.folderId, title: 'x', created_by: user.id });
    expect(insert.error?.code).toBe('42501');
    expect((await sb.from('notes').update({ title: 'Changed' }).eq('id', user.noteId).select('id')).data).toEqual([]);
    expect((await sb.from('profiles').update({ display_name: 'Changed' }).eq('id', user.id).select('id')).data).toEqual(
      [],
    );
    expect((await sb.from('notes').delete().eq('id', user.noteId).select('id')).data).toEqual([]);
    expect(
      (await sb.rpc('create_invite', { fid: user.folderId, invite_role: 'viewer', expires: null, uses: null })).error
        ?.code,
    ).toBe('42501');
    expect((await sb.rpc('compact_note', { nid: user.noteId, state: '\\xab', upto: 0 })).error?.code).toBe('42501');
    const invite = await user.sb.rpc('create_invite', {
      fid: user.folderId,
      invite_role: 'viewer',
      expires: null,
      uses: null,
    });
    expect((await sb.rpc('peek_invite', { token: invite.data })).error?.code).toBe('42501');
    const channel = sb.channel(`tavrel-sync-${user.id}`, { config: { private: true } });
    const joined = await new Promise<string>((resolve) =>
      channel.subscribe((status) => status !== 'CLOSED' && resolve(status)),
    );
    expect(joined).toBe('CHANNEL_ERROR');
    await sb.removeAllChannels();

    const verified = await sb.auth.mfa.challengeAndVerify({
      factorId: user.factorId,
      code: await user.device.nextCode(),
    });
    expect(verified.error).toBeNull();
    expect((await sb.from('notes').select('title')).data).toEqual([{ title: 'Secret' }]);
  });

  it('lets a password-only session neither add a factor, remove one nor change the password', async () => {
    const user = await guardedUser('guarded-account');
    const sb = user.passwordOnly;
    const enroll = await sb.auth.mfa.enroll({ factorType: 'totp', friendlyName: 'Attacker' });
    expect(enroll.error?.message).toBe('AAL2 required to enroll a new factor');
    expect((await sb.auth.mfa.unenroll({ factorId: user.factorId })).error?.message).toMatch(/AAL2/);
    expect((await sb.auth.updateUser({ password: 'taken over 1' })).error?.message).toMatch(/AAL2/);
    const factors = await user.sb.auth.mfa.listFactors();
    expect(factors.data?.all.map((factor) => factor.friendly_name)).toEqual(['Phone']);
  });
});

describe('limits and sign-up', () => {
  it('limits password sign-ins per address and code checks per factor', async () => {
    const { sb, email } = await signedInUser(service, 'limited');
    let answer = '';
    for (let attempt = 0; attempt < 31 && !answer.includes('rate limit'); attempt += 1) {
      answer =
        (await client(service).auth.signInWithPassword({ email, password: 'wrong password 1' })).error?.message ?? '';
    }
    expect(answer).toBe('Request rate limit reached');
    // The limit is the address's: another address is not held back.
    const other = await signedInUser(service, 'unlimited');
    expect(
      (await client(service).auth.signInWithPassword({ email: other.email, password: 'correct horse 1' })).error,
    ).toBeNull();

    const enrolled = await sb.auth.mfa.enroll({ factorType: 'totp', friendlyName: 'Guessed' });
    const factorId = enrolled.data!.id;
    answer = '';
    for (let attempt = 0; attempt < 31 && !answer.includes('rate limit'); attempt += 1) {
      answer = (await sb.auth.mfa.challengeAndVerify({ factorId, code: '000000' })).error?.message ?? '';
    }
    expect(answer).toBe('Request rate limit reached');
  });

  it('leaves no way in to someone who signed up with the address before its owner', async () => {
    const email = `claimed-${Date.now()}@example.test`;
    const squatter = client(service);
    expect(
      (
        await squatter.auth.signUp({
          email,
          password: 'squatter pass 1',
          options: { data: { display_name: 'Squatter' } },
        })
      ).error,
    ).toBeNull();
    const owner = client(service);
    expect(
      (await owner.auth.signUp({ email, password: 'owner pass 1', options: { data: { display_name: 'Owner' } } }))
        .error,
    ).toBeNull();
    const mails = await outbox(service, email);
    expect(mails).toHaveLength(2);
    expect(await (await fetch(mails[1].link)).json()).toEqual({
      msg: 'Your email address is confirmed. You can sign in now.',
    });
    expect((await squatter.auth.signInWithPassword({ email, password: 'squatter pass 1' })).error?.message).toBe(
      'Invalid login credentials',
    );
    const signIn = await owner.auth.signInWithPassword({ email, password: 'owner pass 1' });
    expect(signIn.error).toBeNull();
    expect(signIn.data.user?.user_metadata.display_name).toBe('Owner');
    const profile = await owner.from('profiles').select('display_name').eq('id', signIn.data.user!.id).single();
    expect(profile.data).toEqual({ display_name: 'Owner' });
    // The stranger's own link, sent to the owner's mailbox, no longer works.
    expect(await (await fetch(mails[0].link)).json()).toEqual({ msg: 'Email link is invalid or has expired' });
    expect((await squatter.auth.signInWithPassword({ email, password: 'squatter pass 1' })).error?.message).toBe(
      'Invalid login credentials',
    );
  });
});

describe('tables and procedures', () => {
  it('answers duplicates with 23505, upserts on conflict, embeds related rows and calls procedures', async () => {
    const { sb, id } = await signedInUser(service, 'tables');
    const games = await sb.from('games').select('id, slug').eq('slug', 'valorant').single();
    expect(games.error).toBeNull();
    const gameId = games.data!.id as string;
    const folderId = crypto.randomUUID();
    const folder = { id: folderId, game_id: gameId, owner_id: id, name: 'Lineups', sort_order: 1 };
    expect((await sb.from('folders').insert(folder)).error).toBeNull();
    const duplicate = await sb.from('folders').insert(folder);
    expect(duplicate.error?.code).toBe('23505');
    expect(duplicate.status).toBe(409);

    const first = await sb
      .from('user_games')
      .upsert({ user_id: id, game_id: gameId, sort_order: 1, pinned: false }, { onConflict: 'user_id,game_id' })
      .select();
    expect(first.error).toBeNull();
    const second = await sb
      .from('user_games')
      .upsert({ user_id: id, game_id: gameId, sort_order: 7, pinned: true }, { onConflict: 'user_id,game_id' })
      .select('sort_order, pinned, games(id, name, slug)');
    expect(second.data).toEqual([
      { sort_order: 7, pinned: true, games: { id: gameId, name: 'Valorant', slug: 'valorant' } },
    ]);
    expect(
      Date.parse(second.data ? (await sb.from('user_games').select('updated_at').single()).data!.updated_at : ''),
    ).toBeGreaterThan(Date.parse(first.data![0].updated_at));

    const members = await sb
      .from('folder_members')
      .select('user_id, role, joined_at, profiles(display_name, username)')
      .eq('folder_id', folderId)
      .order('joined_at', { ascending: true });
    expect(members.data).toEqual([
      {
        user_id: id,
        role: 'admin',
        joined_at: expect.any(String),
        profiles: { display_name: 'tables', username: null },
      },
    ]);

    const token = await sb.rpc('create_invite', { fid: folderId, invite_role: 'viewer', expires: null, uses: 2 });
    expect(token.error).toBeNull();
    expect(token.data).toMatch(/^[0-9a-f]{48}$/);
    const peek = await sb.rpc('peek_invite', { token: token.data });
    expect(peek.data).toEqual([{ folder_name: 'Lineups', game_name: 'Valorant', member_count: 1, role: 'viewer' }]);
    const invites = await sb
      .from('folder_invites')
      .select('id, role, expires_at, max_uses, use_count, created_at')
      .eq('folder_id', folderId)
      .is('revoked_at', null)
      .order('created_at', { ascending: false });
    expect(invites.data).toHaveLength(1);
    const revoked = await sb
      .from('folder_invites')
      .update({ revoked_at: new Date().toISOString() })
      .eq('id', invites.data![0].id)
      .select('id');
    expect(revoked.data).toHaveLength(1);
    const none = await sb.rpc('peek_invite', { token: token.data });
    expect(none.data).toEqual([]);

    const noteId = crypto.randomUUID();
    expect(
      (
        await sb
          .from('notes')
          .insert({ id: noteId, folder_id: folderId, title: 'A site', created_by: id, content_text: 'smokes' })
      ).error,
    ).toBeNull();
    const update = await sb
      .from('note_updates')
      .insert({ note_id: noteId, update: '\\x0102ff', client_id: 'device', user_id: id })
      .select('id, update')
      .single();
    expect(update.data?.update).toBe('\\x0102ff');
    // Only rows older than a minute on the service's clock are folded.
    const aged = await fetch(`${service.endpoint}/__note_updates/backdate`, {
      method: 'POST',
      headers: { apikey: service.secretKey, 'content-type': 'application/json' },
      body: JSON.stringify({ note_id: noteId, seconds: 120 }),
    });
    expect(aged.status).toBe(204);
    const compact = await sb.rpc('compact_note', { nid: noteId, state: '\\xabcd', upto: update.data!.id });
    expect(compact.error).toBeNull();
    const note = await sb.from('notes').select('ydoc_state, version').eq('id', noteId).maybeSingle();
    expect(note.data).toEqual({ ydoc_state: '\\xabcd', version: 2 });
    const left = await sb.from('note_updates').select('id').eq('note_id', noteId);
    expect(left.data).toEqual([]);
    const filtered = await sb
      .from('notes')
      .select('id')
      .in('id', [noteId, crypto.randomUUID()])
      .gt('updated_at', '1970-01-01T00:00:00Z')
      .limit(5);
    expect(filtered.data).toEqual([{ id: noteId }]);
    const deleted = await sb.from('notes').delete().eq('id', noteId).neq('title', 'x').select('id');
    expect(deleted.data).toEqual([{ id: noteId }]);
  });

  it('keeps a custom game as first uploaded when others upsert the same id', async () => {
    const first = await signedInUser(service, 'maker');
    const second = await signedInUser(service, 'copier');
    const gameId = crypto.randomUUID();
    const upload = (user: typeof first, name: string) =>
      user.sb
        .from('games')
        .upsert(
          { id: gameId, name, is_custom: true, created_by: user.id },
          { onConflict: 'id', ignoreDuplicates: true },
        );
    expect((await upload(first, 'Home Brew')).error).toBeNull();
    expect((await upload(first, 'Home Brew')).error).toBeNull();
    expect((await upload(second, 'Renamed')).error).toBeNull();
    const row = await first.sb.from('games').select('name, slug').eq('id', gameId).single();
    expect(row.data).toEqual({ name: 'Home Brew', slug: null });
    const catalogue = await first.sb
      .from('games')
      .insert({ name: 'Fake', slug: 'fake', is_custom: false, created_by: first.id });
    expect(catalogue.error?.code).toBe('42501');
  });

  it('offers no policy helper as a procedure', async () => {
    const { sb } = await signedInUser(service, 'prober');
    for (const [name, args] of [
      ['note_folder', { nid: crypto.randomUUID() }],
      ['folder_owner', { fid: crypto.randomUUID() }],
      ['shares_folder_with', { uid: crypto.randomUUID() }],
    ] as const) {
      const answer = await sb.rpc(name, args);
      expect(answer.status).toBe(404);
      expect(answer.data).toBeNull();
    }
  });

  it('shows nothing to anonymous callers and refuses a forged token', async () => {
    const anon = client(service);
    expect((await anon.from('folders').select('*')).error?.code).toBe('42501');
    const forged = await fetch(`${service.endpoint}/rest/v1/folders`, {
      headers: {
        apikey: service.publishableKey,
        Authorization: 'Bearer eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoic2VydmljZV9yb2xlIn0.x',
      },
    });
    expect(forged.status).toBe(401);
    expect((await fetch(`${service.endpoint}/rest/v1/folders`)).status).toBe(401);
  });
});

describe('sign-in links with PKCE', () => {
  it('hands a code to the redirect that only the holder of the verifier can exchange, once', async () => {
    const email = `pkce-${Date.now()}@example.test`;
    const verifier = 'v'.repeat(20) + Math.random().toString(36).slice(2);
    const post = (path: string, body: Record<string, unknown>) =>
      fetch(`${service.endpoint}/auth/v1/${path}`, {
        method: 'POST',
        headers: { apikey: service.publishableKey, 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      });
    const challenge = { code_challenge: pkceChallenge(verifier), code_challenge_method: 's256' };
    expect(
      (
        await post(`signup?redirect_to=${encodeURIComponent('http://localhost:5173/auth/callback/')}`, {
          email,
          password: 'abcdefg1',
          ...challenge,
        })
      ).status,
    ).toBe(200);
    expect(
      (
        await post(`recover?redirect_to=${encodeURIComponent('http://localhost:5173/auth/reset/?mode=update')}`, {
          email,
          ...challenge,
        })
      ).status,
    ).toBe(200);
    const codes: string[] = [];
    for (const mail of await outbox(service, email)) {
      codes.push(
        new URL((await fetch(mail.link, { redirect: 'manual' })).headers.get('location')!).searchParams.get('code')!,
      );
    }
    const exchange = (code: string, codeVerifier: string) =>
      post('token?grant_type=pkce', { auth_code: code, code_verifier: codeVerifier });
    const session = await (await exchange(codes[0], verifier)).json();
    expect(session.user.email).toBe(email);
    expect((await exchange(codes[0], verifier)).status).toBe(400);
    expect((await exchange(codes[1], 'wrong-verifier')).status).toBe(400);
  });
});

describe('function twitch-games', () => {
  it('searches the streaming service and refreshes the directory with ranks, at most once an hour', async () => {
    const anon = client(service);
    const search = await anon.functions.invoke('twitch-games?q=zelda', { method: 'GET' });
    expect(search.data).toEqual({
      games: [{ id: '32982', name: 'Zelda: Breath of the Wild', boxArt: 'https://static-cdn.example/zelda-52x72.jpg' }],
    });
    expect(twitch.requests.find((r) => r.path.startsWith('/helix/search'))).toMatchObject({
      clientId: 'client-id',
      authorization: 'Bearer app-token',
    });
    expect(
      (await anon.functions.invoke('twitch-games', { method: 'POST', body: { refresh: true } })).error,
    ).not.toBeNull();

    const { sb } = await signedInUser(service, 'viewer');
    const refresh = await sb.functions.invoke('twitch-games', { method: 'POST', body: { refresh: true } });
    expect(refresh.data).toEqual({ refreshed: true, count: 150 });
    const rows = await anon
      .from('twitch_games')
      .select('twitch_id, name, box_art_url, updated_at')
      .order('rank')
      .limit(500);
    expect(rows.data).toHaveLength(150);
    expect(rows.data!.slice(0, 2).map((row) => row.name)).toEqual(['Game 1', 'Just Chatting']);
    const again = await sb.functions.invoke('twitch-games', { method: 'POST', body: { refresh: true } });
    expect(again.data).toEqual({ refreshed: false });
    expect((await sb.from('twitch_games').delete().eq('twitch_id', '1000').select()).data ?? []).toEqual([]);
  });

  it('gives the game library its directory, search and box art without art for some games and without storage', async () => {
    const serviceRole = client(service, service.secretKey);
    expect(
      (await serviceRole.from('twitch_games').update({ box_art_url: null }).eq('twitch_id', '1002').select()).data,
    ).toHaveLength(1);
    resetStreamingDirectoryForTests();
    // This process has no local storage at all: nothing is remembered, nothing fails.
    const cloud = directoryCloudOver(client(service));
    const entries = await loadStreamingDirectory(cloud);
    expect(entries).toHaveLength(149);
    expect(entries.find((entry) => entry.id === '1002')).toEqual({ id: '1002', name: 'Game 3', boxArt: null });
    expect(entries[0].boxArt).toBe('https://static-cdn.example/ttv-boxart/1000-{width}x{height}.jpg');
    expect(await searchStreamingDirectory(cloud, 'artless')).toEqual([
      { id: '40001', name: 'Artless Wanderer', boxArt: null },
    ]);
    expect(await boxArtFor(cloud, 'Artless Wanderer')).toBeNull();
    expect(await boxArtFor(cloud, 'Zelda: Breath of the Wild')).toBe('https://static-cdn.example/zelda-285x380.jpg');
  });
  it('answers a repeated search from its cache and limits the searches of one caller', async () => {
    const anon = client(service);
    const upstream = () => twitch.requests.filter((r) => r.path.startsWith('/helix/search')).length;
    const before = upstream();
    for (const query of ['wander', '  WANDER ', 'Wander'])
      expect(
        (await anon.functions.invoke(`twitch-games?q=${encodeURIComponent(query)}`, { method: 'GET' })).data,
      ).toEqual({ games: [{ id: '40001', name: 'Artless Wanderer', boxArt: null }] });
    expect(upstream()).toBe(before + 1);
    const statuses: number[] = [];
    for (let index = 0; statuses.length < 60 && !statuses.includes(429); index++) {
      const answer = await anon.functions.invoke(`twitch-games?q=probe-${index}`, { method: 'GET' });
      statuses.push(answer.error ? ((answer.error as { context?: Response }).context?.status ?? 0) : 200);
    }
    expect(statuses.at(-1)).toBe(429);
    expect(upstream()).toBeLessThanOrEqual(before + 60);
  });

  it('runs one directory refresh at a time, however many callers ask at once', async () => {
    const serviceRole = client(service, service.secretKey);
    expect((await serviceRole.rpc('replace_twitch_games', { rows: [] })).error).toBeNull();
    const { sb } = await signedInUser(service, 'refresher');
    const pages = () => twitch.requests.filter((r) => r.path.startsWith('/helix/games/top')).length;
    const before = pages();
    const answers = await Promise.all(
      Array.from({ length: 5 }, () => sb.functions.invoke('twitch-games', { method: 'POST', body: { refresh: true } })),
    );
    expect(answers.map((answer) => answer.error)).toEqual([null, null, null, null, null]);
    expect(pages() - before).toBe(2);
    expect((await sb.from('twitch_games').select('twitch_id')).data).toHaveLength(150);
  });
});
