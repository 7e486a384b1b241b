// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AuthState } from '../../data/auth';
import { freshCache } from '../../data/testCache';

let state: Pick<AuthState, 'status' | 'db'>;
vi.mock('../../data/auth', () => ({ useAuth: () => state }));
const { AppPageGate } = await import('./AppPageGate');

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('AppPageGate', () => {
  it('shows only the Loading spinner until the session is decided', () => {
    state = { status: 'loading', db: null };
    render(<AppPageGate>workspace</AppPageGate>);
    expect(screen.getByRole('status', { name: 'Loading' })).toBeTruthy();
    expect(screen.queryByText('workspace')).toBeNull();
  });

  it('waits on the second-factor page, returning to this page and its query', () => {
    const replace = vi.fn();
    vi.spyOn(window, 'location', 'get').mockReturnValue({
      ...window.location,
      pathname: '/app/settings/',
      search: '?x=1',
      replace,
    });
    state = { status: 'needs-mfa', db: null };
    render(<AppPageGate>workspace</AppPageGate>);
    expect(screen.getByRole('status', { name: 'Loading' })).toBeTruthy();
    expect(replace).toHaveBeenCalledWith('/auth/mfa/?next=%2Fapp%2Fsettings%2F%3Fx%3D1');
  });

  it('shows the page to a guest or a signed-in user', () => {
    state = { status: 'guest', db: freshCache() };
    render(<AppPageGate>workspace</AppPageGate>);
    expect(screen.getByText('workspace')).toBeTruthy();
  });
});
