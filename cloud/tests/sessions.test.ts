import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  client,
  enrollAuthenticator,
  eventually,
  signedInUser,
  startLocalService,
  type LocalService,
} from './service-harness';

// Sessions with short settings, so that expiry and the reuse interval pass
// within a test: access tokens last 5 s, a spent refresh token works 5 s more.
const ACCESS_TOKEN_SECONDS = 5;
let service: LocalService;

beforeAll(async () => {
  service = await startLocalService({
    TAVREL_LOCAL_ACCESS_TOKEN_SECONDS: String(ACCESS_TOKEN_SECONDS),
    TAVREL_LOCAL_REFRESH_REUSE_SECONDS: '5',
  });
});

afterAll(async () => {
  await service?.stop();
});

interface Tokens {
  access_token: string;
  refresh_token: string;
  expires_in: number;
}

async function auth(
  path: string,
  body: Record<string, unknown>,
  token?: string,
): Promise<{ status: number; body: Record<string, unknown> }> {
  const answer = await fetch(`${service.endpoint}/auth/v1/${path}`, {
    method: 'POST',
    headers: {
      apikey: service.publishableKey,
      'Content-Type': 'application/json',
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
    },
    body: JSON.stringify(body),
  });
  return { status: answer.status, body: (await answer.json()) as Record<string, unknown> };
}

const refresh = (tokens: Pick<Tokens, 'refresh_token'>) =>
  auth('token?grant_type=refresh_token', { refresh_token: tokens.refresh_token });

async function passwordSession(email: string): Promise<Tokens> {
  const answer = await auth('token?grant_type=password', { email, password: 'correct horse 1' });
  expect(answer.status).toBe(200);
  return answer.body as unknown as Tokens;
}

async function userStatus(tokens: Tokens): Promise<number> {
  const answer = await fetch(`${service.endpoint}/auth/v1/user`, {
    headers: { apikey: service.publishableKey, Authorization: `Bearer ${tokens.access_token}` },
  });
  return answer.status;
}

async function restStatus(tokens: Tokens): Promise<number> {
  const answer = await fetch(`${service.endpoint}/rest/v1/profiles?select=id`, {
    headers: { apikey: service.publishableKey, Authorization: `Bearer ${tokens.access_token}` },
  });
  return answer.status;
}

describe('token lifetime and refresh', () => {
  it('issues access tokens of the configured lifetime that a refresh replaces', async () => {
    const { email } = await signedInUser(service, 'expiring');
    const first = await passwordSession(email);
    expect(first.expires_in).toBe(ACCESS_TOKEN_SECONDS);
    await eventually(async () => ((await restStatus(first)) === 401 ? true : undefined));
    const renewed = await refresh(first);
    expect(renewed.body.expires_in).toBe(ACCESS_TOKEN_SECONDS);
    expect(await restStatus(renewed.body as unknown as Tokens)).toBe(200);
  });

  it('lets a spent refresh token refresh once more within the reuse interval, and ends the session when it comes later', async () => {
    const { email } = await signedInUser(service, 'replayed');
    const first = await passwordSession(email);
    const second = await refresh(first);
    expect(second.status).toBe(200);
    // Another window of the same profile, a moment later, with the spent token.
    const sameMoment = await refresh(first);
    expect(sameMoment.status).toBe(200);
    const latest = sameMoment.body as unknown as Tokens;
    expect(await userStatus(latest)).toBe(200);
    const replay = await eventually(async () => {
      const answer = await refresh(first);
      return answer.status === 400 ? answer.body : undefined;
    });
    expect(replay.msg).toBe('Invalid Refresh Token: Already Used');
    // The whole session ended: none of its tokens works any more.
    expect((await refresh(latest)).status).toBe(400);
    expect((await refresh(second.body as unknown as Tokens)).status).toBe(400);
  });
});

describe('sessions that end', () => {
  it('ends the other sessions when the password changes', async () => {
    const { sb, email } = await signedInUser(service, 'changer');
    const elsewhere = await passwordSession(email);
    expect((await sb.auth.updateUser({ password: 'brand new pass 2' })).error).toBeNull();
    expect(await userStatus(elsewhere)).toBe(403);
    expect((await refresh(elsewhere)).status).toBe(400);
    expect((await sb.auth.getUser()).error).toBeNull();
    expect((await client(service).auth.signInWithPassword({ email, password: 'brand new pass 2' })).error).toBeNull();
  });

  it('ends the password-only sessions elsewhere once a second factor is turned on', async () => {
    const { sb, email } = await signedInUser(service, 'securing');
    const elsewhere = await passwordSession(email);
    await enrollAuthenticator(sb);
    expect(await userStatus(elsewhere)).toBe(403);
    expect((await sb.auth.getUser()).error).toBeNull();
  });
});
