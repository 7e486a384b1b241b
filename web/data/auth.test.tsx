// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import './testCache';
import { renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import type { Session } from '@supabase/supabase-js';
import { AuthProvider, cacheFor, useAuth, type AccountSession } from './auth';
import { currentUserId } from './localCache';
import { currentSyncEngine } from './syncEngineSlot';

const session = (id: string) => ({ user: { id } }) as Session;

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
