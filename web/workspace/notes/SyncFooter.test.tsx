// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import '../../data/testCache';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Session } from '@supabase/supabase-js';
import { AuthProvider, type AccountSession } from '../../data/auth';
import { addGame } from '../../data/gameOps';
import { FakeEnvironment, USER } from '../../data/sync/engineRig';
import { FakeCloud } from '../../data/sync/fakeCloud';
import { ManualClock } from '../../data/sync/manualClock';
import { SyncEngine } from '../../data/sync/syncEngine';
import { currentSyncEngine } from '../../data/syncEngineSlot';
import { SyncFooter } from './SyncFooter';

vi.mock('../../data/config', async (original) => ({
  ...(await original<typeof import('../../data/config')>()),
  accountsConfigured: () => true,
}));

const SLOW = { timeout: 10_000 };

afterEach(() => cleanup());

/** The footer of a signed-in page whose account session makes a real engine over the in-memory cloud. */
function renderSignedIn() {
  const cloud = new FakeCloud(USER);
  const clock = new ManualClock(Date.now());
  const environment = new FakeEnvironment();
  const session = { user: { id: USER, email: 'nova@example.com' } } as Session;
  const accounts: AccountSession = {
    follow: (report) => {
      report({ status: 'signed-in', session, profile: { displayName: 'Nova', username: null } });
      return () => {};
    },
    refresh: async () => {},
    signOut: async () => {},
    syncEngineFor: (cache, userId) =>
      new SyncEngine({ cache, cloud, userId, clientId: 'device-1', clock, environment }),
  };
  render(
    <AuthProvider accounts={accounts}>
      <SyncFooter />
    </AuthProvider>,
  );
  return { cloud, clock, environment };
}

const line = () => screen.getByTestId('sync-line').textContent;

describe('the sync footer over a running engine', () => {
  it('follows the engine through syncing, synced, pending, offline and an error', async () => {
    const { cloud, clock, environment } = renderSignedIn();
    const engine = await vi.waitFor(
      () => (currentSyncEngine() as SyncEngine | null) ?? Promise.reject(new Error('no engine yet')),
      SLOW,
    );
    await vi.waitFor(() => expect(clock.pendingDelays()).toEqual([0]), SLOW);

    const release = cloud.hold('readUserGames');
    act(() => clock.advance(0));
    await vi.waitFor(() => expect(line()).toBe('Syncing…'), SLOW);
    expect(screen.getByRole('button', { name: 'Sync now' }).className).toContain('spinning');
    release();
    await vi.waitFor(() => expect(line()).toBe('Synced'), SLOW);
    expect(screen.getByTestId('sync-line').title).toMatch(/^All changes saved · /);

    // The service's catalogue does not list this game yet: it waits.
    await addGame(engine.db, { slug: 'not-listed-yet', name: 'Not Listed Yet' });
    fireEvent.click(screen.getByRole('button', { name: 'Sync now' }));
    act(() => clock.advance(0));
    await vi.waitFor(() => expect(line()).toBe('1 change pending'), SLOW);

    environment.online = false;
    act(() => environment.raise('offline'));
    await vi.waitFor(() => expect(line()).toBe('Offline'), SLOW);
    expect(screen.getByTestId('sync-line').title).toBe("You're offline. 1 change will sync when you reconnect.");

    environment.online = true;
    cloud.readMemberships = async () => {
      throw new Error('The service is being updated');
    };
    act(() => environment.raise('online'));
    act(() => clock.advance(0));
    await vi.waitFor(() => expect(line()).toBe('Sync issue'), SLOW);
    expect(screen.getByTestId('sync-line').title).toBe(
      'The service is being updated. Retrying automatically; your notes are safe on this device.',
    );
  });
});
