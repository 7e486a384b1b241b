// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../data/testCache';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Session } from '@supabase/supabase-js';
import { AuthProvider, type AccountSession, type AccountView } from '../../data/auth';
import { AccountMenu, type AccountMenuLook } from './AccountMenu';

const config = vi.hoisted(() => ({ accounts: false }));
vi.mock('../../data/config', async (original) => ({
  ...(await original<typeof import('../../data/config')>()),
  accountsConfigured: () => config.accounts,
}));

afterEach(() => {
  cleanup();
  config.accounts = false;
});

function accountsWith(view: AccountView): AccountSession {
  return {
    follow: (report) => {
      report(view);
      return () => {};
    },
    refresh: async () => {},
    signOut: vi.fn(async () => {}),
    syncEngineFor: () => null,
  };
}

function renderMenu(look: AccountMenuLook, accounts: AccountSession | null = null) {
  return render(
    <AuthProvider accounts={accounts}>
      <AccountMenu look={look} status={<span>Saved on this device only</span>} />
    </AuthProvider>,
  );
}

const items = () => screen.getAllByRole('menuitem').map((item) => item.textContent);

describe('AccountMenu for a guest', () => {
  it.each<[AccountMenuLook, boolean, boolean]>([
    ['pill', false, true],
    ['compact', true, false],
    ['panel', true, true],
  ])('the %s look: labelled %s, name shown %s', (look, labelled, named) => {
    renderMenu(look);
    const trigger = screen.getByRole('button');
    expect(trigger.getAttribute('aria-label') === 'Account').toBe(labelled);
    expect(trigger.textContent?.includes('Guest')).toBe(named);
    expect(trigger.textContent?.startsWith('G')).toBe(true);
    expect(trigger.textContent?.includes('Saved on this device only')).toBe(look === 'panel');
  });

  it.each<[AccountMenuLook, string]>([
    ['pill', 'below'],
    ['compact', 'above'],
    ['panel', 'above'],
  ])('opens the %s menu %s its button', (look, side) => {
    renderMenu(look);
    fireEvent.click(screen.getByRole('button'));
    expect(screen.getByRole('menu').classList.contains(side)).toBe(true);
  });

  it('offers the settings and says accounts are off in this build', () => {
    renderMenu('panel');
    fireEvent.click(screen.getByRole('button', { name: 'Account' }));
    expect(screen.getByText('Notes saved on this device only')).toBeTruthy();
    expect(screen.getByText('Accounts not configured')).toBeTruthy();
    expect(items()).toEqual(['Settings']);
    expect(screen.getByRole('menuitem', { name: 'Settings' }).getAttribute('href')).toBe('/app/settings/');
  });

  it('offers sign-up and sign-in when accounts are configured', () => {
    config.accounts = true;
    renderMenu('pill', accountsWith({ status: 'guest', session: null, profile: null }));
    fireEvent.click(screen.getByRole('button'));
    expect(items()).toEqual(['Create free account', 'Sign in', 'Settings']);
    expect(screen.getByRole('menuitem', { name: 'Sign in' }).getAttribute('href')).toBe('/auth/login/');
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(document, { key: 'Escape' })],
    ['a press outside', () => fireEvent.pointerDown(document.body)],
  ])('closes on %s', (_how, close) => {
    renderMenu('panel');
    fireEvent.click(screen.getByRole('button', { name: 'Account' }));
    act(close);
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

describe('AccountMenu when signed in', () => {
  const session = { user: { id: 'u-1', email: 'ana@example.com' } } as Session;

  beforeEach(() => {
    config.accounts = true;
  });

  it('shows the name, e-mail, settings & security and signs out to the home page', async () => {
    const accounts = accountsWith({
      status: 'signed-in',
      session,
      profile: { displayName: 'Ana Lima', username: null },
    });
    const assign = vi.fn();
    vi.stubGlobal('location', { ...window.location, assign });
    try {
      renderMenu('compact', accounts);
      const trigger = screen.getByRole('button', { name: 'Account' });
      expect(trigger.textContent).toBe('AL');
      fireEvent.click(trigger);
      expect(screen.getByText('ana@example.com')).toBeTruthy();
      expect(items()).toEqual(['Settings & security', 'Sign out']);
      await act(async () => {
        fireEvent.click(screen.getByRole('menuitem', { name: 'Sign out' }));
      });
      expect(accounts.signOut).toHaveBeenCalledOnce();
      expect(screen.queryByRole('menu')).toBeNull();
      expect(assign).toHaveBeenCalledWith('/');
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
