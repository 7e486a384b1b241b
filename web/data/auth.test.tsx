// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import './testCache';
import { renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import type { Session } from '@supabase/supabase-js';
import { AuthProvider, GUEST, cacheFor, useAuth, type AccountSession } from './auth';
import { currentUserId } from './localCache';
import { currentSyncEngine } from './syncEngineSlot';

const configured = vi.hoisted(() => ({ accounts: false }));
vi.mock('./config', async (original) => ({
  ...(await original<typeof import('./config')>()),
  accountsConfigured: () => configured.accounts,
}));

const session = (id: string) => ({ user: { id } }) as Session;

/** An account session that never answers, with or without a view known at once. */
function silentAccounts(initialView?: AccountSession['initialView']): AccountSession {
  return {
    initialView,
    follow: () => () => {},
    refresh: async () => {},
    signOut: async () => {},
    syncEngineFor: () => null,
  };
}

function renderAuth(accounts: AccountSession) {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <AuthProvider accounts={accounts}>{children}</AuthProvider>
  );
  return renderHook(() => useAuth(), { wrapper }).result;
}

describe('AuthProvider without accounts', () => {
  it('is a guest at once, on the guest cache, with no user and no sync engine', () => {
    const accounts: AccountSession = {
      follow: vi.fn(() => () => {}),
      refresh: vi.fn(async () => {}),
      signOut: vi.fn(async () => {}),
      syncEngineFor: vi.fn(() => null),
    };
    const wrapper = ({ children }: { children: ReactNode }) => (
      <AuthProvider accounts={accounts}>{children}</AuthProvider>
    );
    const { result } = renderHook(() => useAuth(), { wrapper });
    expect(result.current).toMatchObject({ status: 'guest', session: null, profile: null });
    expect(result.current.db?.name).toBe('tavrel-guest');
    expect(accounts.follow).not.toHaveBeenCalled();
    expect(currentUserId()).toBeNull();
    expect(currentSyncEngine()).toBeNull();
  });

  it('refuses useAuth outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useAuth())).toThrow('useAuth must be used inside <AuthProvider>');
  });
});

describe('AuthProvider with accounts', () => {
  beforeEach(() => {
    configured.accounts = true;
  });
  afterEach(() => {
    configured.accounts = false;
  });

  it.each([
    ['a guest known at once', silentAccounts(() => GUEST), 'guest', 'tavrel-guest'],
    ['no view known at once', silentAccounts(() => null), 'loading', null],
    ['a session without the question', silentAccounts(), 'loading', null],
  ] as const)('with %s, the first drawing is %s', (_case, accounts, status, cache) => {
    const result = renderAuth(accounts);
    expect(result.current.status).toBe(status);
    expect(result.current.db?.name ?? null).toBe(cache);
  });
});

describe('cacheFor', () => {
  it.each([
    ['loading', null, null],
    ['needs-mfa', session('u1'), null],
    ['guest', null, 'tavrel-guest'],
    ['signed-in', session('u1'), 'tavrel-u-u1'],
  ] as const)('a %s view uses %s', (status, current, name) => {
    expect(cacheFor({ status, session: current, profile: null })?.name ?? null).toBe(name);
  });
});
