import { describe, expect, it } from 'vitest';
import type { AuthChangeEvent, Session } from '@supabase/supabase-js';
import { CloudAccountSession, needsSecondFactor, provisionalProfile, type AccountClient } from './accountSession';
import type { AccountView, Profile } from './auth';

function token(claims: Record<string, unknown>): string {
  const part = (value: unknown) =>
    btoa(JSON.stringify(value)).replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_');
  return `${part({ alg: 'HS256' })}.${part(claims)}.signature`;
}

function session(
  id: string,
  options: { aal?: string; verifiedFactor?: boolean; name?: string; email?: string } = {},
): Session {
  return {
    access_token: token({ sub: id, aal: options.aal ?? 'aal1' }),
    user: {
      id,
      email: options.email ?? `${id}@example.test`,
      user_metadata: options.name === undefined ? {} : { display_name: options.name },
      factors: options.verifiedFactor ? [{ id: 'f', status: 'verified', factor_type: 'totp' }] : [],
    },
  } as unknown as Session;
}

/** A cloud client whose answers the test releases one by one. */
class FakeAccountClient implements AccountClient {
  stored: Session | null = null;
  listeners = new Set<(event: AuthChangeEvent, session: Session | null) => void>();
  profileRequests: { userId: string; answer: (profile: Profile | null) => void }[] = [];
  signedOut = 0;

  currentSession = async () => this.stored;
  keepsNoSession = () => this.stored === null;
  onAuthEvent(listener: (event: AuthChangeEvent, session: Session | null) => void) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
  signOut = async () => {
    this.signedOut += 1;
  };
  readProfile(userId: string) {
    return new Promise<Profile | null>((answer) => this.profileRequests.push({ userId, answer }));
  }
  emit(event: AuthChangeEvent, current: Session | null) {
    for (const listener of this.listeners) listener(event, current);
  }
}

const nextTurn = () => new Promise((done) => setTimeout(done, 0));
const settle = async () => {
  for (let i = 0; i < 5; i += 1) await nextTurn();
};

function following(client: FakeAccountClient) {
  const accounts = new CloudAccountSession(client);
  const views: AccountView[] = [];
  const stop = accounts.follow((view) => views.push(view));
  return { accounts, views, stop, last: () => views[views.length - 1] };
}

describe('CloudAccountSession', () => {
  it('is a guest without a session', async () => {
    const { views } = following(new FakeAccountClient());
    await settle();
    expect(views).toEqual([{ status: 'guest', session: null, profile: null }]);
  });

  it('knows a guest before the first answer only where no session is kept', () => {
    const client = new FakeAccountClient();
    expect(new CloudAccountSession(client).initialView()).toEqual({ status: 'guest', session: null, profile: null });
    client.stored = session('u1');
    expect(new CloudAccountSession(client).initialView()).toBeNull();
  });

  it('signs in with the provisional profile, then the profile row', async () => {
    const client = new FakeAccountClient();
    client.stored = session('u1', { name: 'Nova' });
    const { views } = following(client);
    await settle();
    expect(views.map((view) => [view.status, view.profile])).toEqual([
      ['signed-in', { displayName: 'Nova', username: null }],
    ]);
    client.profileRequests[0].answer({ displayName: 'Nova Prime', username: 'nova' });
    await settle();
    expect(views[1].profile).toEqual({ displayName: 'Nova Prime', username: 'nova' });
  });

  it('waits for the second factor when the account has one and the session has only the password', async () => {
    const client = new FakeAccountClient();
    client.stored = session('u1', { verifiedFactor: true });
    const { last } = following(client);
    await settle();
    expect(last()).toMatchObject({ status: 'needs-mfa', profile: null });
    expect(client.profileRequests).toHaveLength(0);
  });

  it('applies every event but the initial one, on the next turn, and none after it stops', async () => {
    const client = new FakeAccountClient();
    const { views, stop } = following(client);
    await settle();
    client.emit('INITIAL_SESSION', session('ignored'));
    client.emit('SIGNED_IN', session('u2', { aal: 'aal2', verifiedFactor: true }));
    expect(views).toHaveLength(1);
    await settle();
    expect(views.map((view) => view.status)).toEqual(['guest', 'signed-in']);
    expect(views[1].session?.user.id).toBe('u2');
    client.emit('SIGNED_OUT', null);
    stop();
    await settle();
    expect(views).toHaveLength(2);
  });

  it('drops a profile answer for a session that was replaced meanwhile', async () => {
    const client = new FakeAccountClient();
    client.stored = session('u1', { email: 'first@example.test' });
    const { views, accounts } = following(client);
    await settle();
    client.stored = session('u2', { email: 'second@example.test' });
    void accounts.refresh();
    await settle();
    client.profileRequests[0].answer({ displayName: 'Stale', username: null });
    await settle();
    expect(views.map((view) => view.profile?.displayName)).toEqual(['first', 'second']);
  });

  it('keeps the known profile when the same user’s session is applied again', async () => {
    const client = new FakeAccountClient();
    client.stored = session('u1', { email: 'nova@example.test' });
    const { views } = following(client);
    await settle();
    client.profileRequests[0].answer({ displayName: 'Nova', username: null });
    await settle();
    client.emit('TOKEN_REFRESHED', session('u1', { email: 'nova@example.test' }));
    await settle();
    expect(views.map((view) => view.profile?.displayName)).toEqual(['nova', 'Nova', 'Nova']);
  });

  it('signs out through the client', async () => {
    const client = new FakeAccountClient();
    const accounts = new CloudAccountSession(client);
    await accounts.signOut();
    expect(client.signedOut).toBe(1);
  });

  it('hands a signed-in cache to its engine factory, and runs none without one', () => {
    const made: [unknown, string][] = [];
    const accounts = new CloudAccountSession(new FakeAccountClient(), (db, userId) => {
      made.push([db, userId]);
      return null;
    });
    const db = {} as never;
    expect(accounts.syncEngineFor(db, 'u1')).toBeNull();
    expect(made).toEqual([[db, 'u1']]);
    expect(new CloudAccountSession(new FakeAccountClient()).syncEngineFor(db, 'u1')).toBeNull();
  });
});

describe('session rules', () => {
  it.each([
    [{ aal: 'aal1', verifiedFactor: true }, true],
    [{ aal: 'aal2', verifiedFactor: true }, false],
    [{ aal: 'aal1', verifiedFactor: false }, false],
  ])('%j needs the second factor: %s', (options, expected) => {
    expect(needsSecondFactor(session('u', options))).toBe(expected);
  });

  it.each([
    [{ name: '  Nova ' }, 'Nova'],
    [{ name: '   ', email: 'kit@example.test' }, 'kit'],
    [{ email: '' }, 'Player'],
  ])('names %j provisionally %s', (options, name) => {
    expect(provisionalProfile(session('u', options)).displayName).toBe(name);
  });
});
