// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { freshCache } from '../../data/testCache';
import { addGame } from '../../data/gameOps';
import { createFolder } from '../../data/folderOps';
import { createNote } from '../../data/noteOps';
import type { Settings } from '../../data/host';
import { installHostStandIn, type HostStandIn } from '../../data/hostStandIn';
import { GuestAccountSection } from './AccountSection';
import { storedDataSentence } from './DataSection';
import { HotkeyRecorder } from './HotkeyRecorder';
import { SettingsContent, type SettingsAuth } from './SettingsContent';

const PATIENT = { timeout: 10_000 };

function authOf(status: SettingsAuth['status'], db: SettingsAuth['db']): SettingsAuth {
  return { status, db, session: null, profile: null, refresh: async () => {} };
}
const DEFAULTS: Settings = { toggleHotkey: 'Alt+N', lockHotkey: 'Alt+L', autoShow: false };

let host: HostStandIn | undefined;
afterEach(() => {
  cleanup();
  host?.remove();
  host = undefined;
  vi.useRealTimers();
});

describe('HotkeyRecorder', () => {
  function recorder() {
    const onChange = vi.fn();
    render(<HotkeyRecorder value="Alt+N" onChange={onChange} />);
    const button = screen.getByRole('button');
    button.focus();
    fireEvent.click(button);
    return { button, onChange };
  }
  const press = (button: HTMLElement, init: Partial<KeyboardEventInit>) => fireEvent.keyDown(button, init);

  it.each([
    ['Ctrl+Alt+N', { key: 'n', code: 'KeyN', ctrlKey: true, altKey: true }],
    ['Shift+2 from the digit key, not its shifted character', { key: '@', code: 'Digit2', shiftKey: true }],
    ['Super+Space', { key: ' ', code: 'Space', metaKey: true }],
    ['Alt+F8', { key: 'F8', code: 'F8', altKey: true }],
  ])('records %s', async (expected, init) => {
    const { button, onChange } = recorder();
    expect(button.textContent).toBe('Press keys…');
    const taken = !press(button, init);
    expect(taken).toBe(true);
    expect(onChange).toHaveBeenCalledWith(expected.split(' ')[0]);
    expect(button.textContent).toBe('Alt+N');
  });

  it('ignores lone modifiers and plain keys, and stops unchanged on Escape or blur', () => {
    const { button, onChange } = recorder();
    press(button, { key: 'Control', code: 'ControlLeft', ctrlKey: true });
    press(button, { key: 'a', code: 'KeyA' });
    expect(button.textContent).toBe('Press keys…');
    press(button, { key: 'Escape', code: 'Escape' });
    expect(button.textContent).toBe('Alt+N');
    fireEvent.click(button);
    fireEvent.blur(button);
    expect(button.textContent).toBe('Alt+N');
    // Not recording: keys go their usual way.
    expect(press(button, { key: 'n', code: 'KeyN', ctrlKey: true })).toBe(true);
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe('Desktop app settings', () => {
  function openSettings(setSettings: (settings: Settings) => Settings = (settings) => settings) {
    host = installHostStandIn({
      answers: {
        get_settings: () => DEFAULTS,
        set_settings: (args) => setSettings(args.settings as Settings),
      },
    });
    render(<SettingsContent auth={authOf('guest', freshCache())} />);
  }
  const section = () => screen.getByRole('region', { name: 'Desktop app' });
  const recorderOf = (label: string) =>
    within(within(section()).getByRole('group', { name: label })).getByRole('button');
  const record = (label: string, init: Partial<KeyboardEventInit>) => {
    const button = recorderOf(label);
    fireEvent.click(button);
    fireEvent.keyDown(button, init);
  };
  const saveButton = () => within(section()).getByRole('button', { name: /^Saved?$/ });
  const setCalls = () =>
    host!.calls.filter((call) => call.command === 'set_settings').map((call) => call.args.settings);

  it('is absent outside the desktop app', async () => {
    render(<SettingsContent auth={authOf('guest', freshCache())} />);
    await screen.findByRole('region', { name: 'Data on this device' });
    expect(screen.queryByRole('region', { name: 'Desktop app' })).toBeNull();
  });

  it('enables Save only while the values differ from the stored ones', async () => {
    openSettings();
    await screen.findByRole('region', { name: 'Desktop app' });
    expect(recorderOf('Show / hide overlay').textContent).toBe('Alt+N');
    expect(saveButton()).toHaveProperty('disabled', true);
    expect(within(section()).queryByRole('button', { name: 'Undo changes' })).toBeNull();

    record('Show / hide overlay', { key: 'n', code: 'KeyN', ctrlKey: true, altKey: true });
    expect(saveButton()).toHaveProperty('disabled', false);
    // Changed back by hand: nothing to save.
    record('Show / hide overlay', { key: 'n', code: 'KeyN', altKey: true });
    expect(saveButton()).toHaveProperty('disabled', true);

    fireEvent.click(within(section()).getByRole('checkbox', { name: /Show the overlay when a game starts/ }));
    fireEvent.click(within(section()).getByRole('button', { name: 'Undo changes' }));
    expect(within(section()).getByRole('checkbox')).toHaveProperty('checked', false);
    expect(saveButton()).toHaveProperty('disabled', true);
  });

  it('records, warns about and clears the hands-free hotkeys, and saves them with the rest', async () => {
    openSettings();
    await screen.findByRole('region', { name: 'Desktop app' });
    const row = () => within(section()).getByRole('group', { name: 'Tick next item' });
    const recorder = () => within(row()).getAllByRole('button')[0];
    expect(recorder().textContent).toBe('Not set');
    fireEvent.click(recorder());
    fireEvent.keyDown(recorder(), { key: 'n', code: 'KeyN', altKey: true });
    expect(within(row()).getByRole('alert').textContent).toBe('Already the show / hide hotkey');

    fireEvent.click(within(row()).getByRole('button', { name: 'Clear Tick next item' }));
    expect(recorder().textContent).toBe('Not set');
    expect(within(row()).queryByRole('alert')).toBeNull();
    expect(saveButton()).toHaveProperty('disabled', false);

    fireEvent.click(recorder());
    fireEvent.keyDown(recorder(), { key: 't', code: 'KeyT', ctrlKey: true, altKey: true });
    expect(within(row()).queryByRole('alert')).toBeNull();
    fireEvent.click(saveButton());
    await waitFor(() => expect(setCalls()).toEqual([{ ...DEFAULTS, handsFree: { tickNext: 'Ctrl+Alt+T' } }]));
  });

  it('shows the host refusal and keeps the values as typed', async () => {
    openSettings(() => {
      throw new Error('The two hotkeys must be different.');
    });
    await screen.findByRole('region', { name: 'Desktop app' });
    record('Lock / unlock overlay', { key: 'n', code: 'KeyN', altKey: true });
    fireEvent.click(saveButton());
    expect((await within(section()).findByRole('alert')).textContent).toBe('The two hotkeys must be different.');
    expect(recorderOf('Lock / unlock overlay').textContent).toBe('Alt+N');
    expect(saveButton()).toHaveProperty('disabled', false);
    expect(setCalls()).toEqual([{ toggleHotkey: 'Alt+N', lockHotkey: 'Alt+N', autoShow: false }]);
  });

  it('takes the stored answer and reads "Saved" for a moment', async () => {
    openSettings((settings) => ({ ...settings, toggleHotkey: 'Ctrl+Alt+N' }));
    await screen.findByRole('region', { name: 'Desktop app' });
    fireEvent.click(within(section()).getByRole('checkbox'));
    vi.useFakeTimers();
    fireEvent.click(saveButton());
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(saveButton().textContent).toBe('Saved');
    expect(saveButton()).toHaveProperty('disabled', true);
    expect(recorderOf('Show / hide overlay').textContent).toBe('Ctrl+Alt+N');
    expect(within(section()).queryByRole('alert')).toBeNull();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1500);
    });
    expect(saveButton().textContent).toBe('Save');
  });
});

describe('Account and data sections', () => {
  it.each([
    [true, ['Create free account', 'Sign in'], null],
    [false, [], 'Accounts aren’t configured for this build yet.'],
  ])('guest with accounts %s', (accounts, links, line) => {
    render(<GuestAccountSection accounts={accounts} />);
    const card = screen.getByRole('region', { name: 'Account' });
    expect(card.textContent).toContain(
      'You’re using Tavrel as a guest. Your notes live in this browser only. A free account backs them up, syncs them across devices and unlocks team folders.',
    );
    expect(
      within(card)
        .queryAllByRole('link')
        .map((link) => link.textContent),
    ).toEqual(links);
    if (line) expect(within(card).getByText(line)).toBeTruthy();
  });

  it.each([
    [false, '3 notes in 2 folders are stored in this browser. Clearing your browser data deletes them.'],
    [true, '3 notes in 2 folders are stored in this browser for your account. Cloud sync arrives in the next update.'],
  ])('says what is stored (signed in: %s)', (signedIn, sentence) => {
    expect(storedDataSentence(3, 2, signedIn)).toBe(sentence);
  });

  it('counts the guest notes and deletes them after confirmation', async () => {
    const cache = freshCache();
    const game = await addGame(cache, { name: 'Hollow Knight' });
    const folder = await createFolder(cache, game.id, 'Bosses');
    await createNote(cache, folder.id, 'Hornet');
    render(<SettingsContent auth={authOf('guest', cache)} />);
    const card = screen.getByRole('region', { name: 'Data on this device' });
    await waitFor(
      () => expect(card.textContent).toContain('1 notes in 1 folders are stored in this browser.'),
      PATIENT,
    );

    fireEvent.click(within(card).getByRole('button', { name: 'Delete guest data…' }));
    expect(within(card).getByText('Delete every guest note in this browser? This can’t be undone.')).toBeTruthy();
    fireEvent.click(within(card).getByRole('button', { name: 'Cancel' }));
    expect(await cache.notes.count()).toBe(1);

    fireEvent.click(within(card).getByRole('button', { name: 'Delete guest data…' }));
    fireEvent.click(within(card).getByRole('button', { name: 'Delete all' }));
    await waitFor(() => expect(card.textContent).toContain('0 notes in 0 folders'), PATIENT);
    expect(within(card).getByRole('button', { name: 'Delete guest data…' })).toBeTruthy();
    expect([await cache.games.count(), await cache.folders.count()]).toEqual([0, 0]);
  });

  it('offers no wipe to a signed-in user', async () => {
    render(<SettingsContent auth={authOf('signed-in', freshCache())} />);
    const card = screen.getByRole('region', { name: 'Data on this device' });
    expect(within(card).queryByRole('button')).toBeNull();
    expect(screen.getByRole('link', { name: 'Back to notes' }).getAttribute('href')).toBe('/app/');
  });
});
