// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { freshCache } from '../../data/testCache';
import { addGame } from '../../data/gameOps';
import { createFolder } from '../../data/folderOps';
import { createNote } from '../../data/noteOps';
import type { LocalCache } from '../../data/localCache';
import type { OverlayStatus, Pin, RunningGame } from '../../data/host';
import { OverlayControl } from './OverlayControl';
import { installHostStandIn, type HostStandIn, type StandInAnswer } from '../../data/hostStandIn';

const PATIENT = { timeout: 10_000 };

let host: HostStandIn | undefined;
afterEach(() => {
  cleanup();
  host?.remove();
  host = undefined;
});

function status(patch: Partial<OverlayStatus> = {}): OverlayStatus {
  return {
    visible: false,
    locked: false,
    gameId: null,
    detected: null,
    running: [],
    pin: null,
    exclusiveFullscreen: false,
    ...patch,
  };
}

function running(name: string, gameId: string | null = null, slug: string | null = null): RunningGame {
  return { key: gameId ?? (slug ? `catalog:${slug}` : `twitch:${name}`), gameId, name, slug };
}

/** A library: Hollow Knight with "Bosses" (two notes) and "Empty" (none); Hades II with no folders. */
async function library(cache: LocalCache) {
  const knight = await addGame(cache, { name: 'Hollow Knight' });
  const hades = await addGame(cache, { slug: 'hades-ii', name: 'Hades II' });
  const bosses = await createFolder(cache, knight.id, 'Bosses', '⚔️');
  const empty = await createFolder(cache, knight.id, 'Empty');
  const hornet = await createNote(cache, bosses.id, '  Hornet  ');
  const radiance = await createNote(cache, bosses.id, '');
  return { knight, hades, bosses, empty, hornet, radiance };
}

function openPage(
  cache: LocalCache,
  first: OverlayStatus,
  queryGameId: string | null = null,
  answers: Record<string, StandInAnswer> = {},
) {
  host = installHostStandIn({
    answers: {
      overlay_status: () => first,
      get_settings: () => ({ toggleHotkey: 'Ctrl+Alt+N', lockHotkey: 'Ctrl+Alt+L', autoShow: false }),
      ...answers,
    },
  });
  render(<OverlayControl db={cache} queryGameId={queryGameId} />);
  return host;
}

const pinCalls = () => host!.calls.filter((call) => call.command === 'overlay_pin').map((call) => call.args);
const runningCard = () => screen.getByRole('heading', { name: 'Pin to a running game' }).closest('section')!;
const freeCard = () => screen.getByRole('heading', { name: 'Free overlay' }).closest('section')!;

describe('OverlayControl', () => {
  it('outside the desktop app offers the desktop app and calls nothing', async () => {
    render(<OverlayControl db={freshCache()} queryGameId={null} />);
    expect(await screen.findByText('The overlay needs the desktop app')).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Get the desktop app' }).getAttribute('href')).toBe('/download/');
    expect(screen.queryByText('Pin to a running game')).toBeNull();
  });

  it('names the stored hotkeys and says when nothing runs', async () => {
    const cache = freshCache();
    openPage(cache, status());
    expect(await screen.findByText('No game running.', {}, PATIENT)).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Overlay' }).nextElementSibling!.textContent).toBe(
      'Show any note on top of your screen, or pin it to a running game. Ctrl+Alt+N shows/hides, Ctrl+Alt+L locks it so clicks go through.',
    );
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('warns about exclusive fullscreen', async () => {
    openPage(freshCache(), status({ exclusiveFullscreen: true }));
    const warning = await screen.findByRole('alert');
    expect(warning.textContent).toContain('Your game is in exclusive fullscreen.');
    expect(within(warning).getByText('Borderless').tagName).toBe('STRONG');
  });

  it('selects the only running game, matched by name, and pins its first note', async () => {
    const cache = freshCache();
    const { knight, bosses, hornet } = await library(cache);
    openPage(cache, status({ running: [running('HOLLOW-KNIGHT')] }));
    const card = runningCard();
    const row = await within(card).findByRole('button', { name: /Detected: HOLLOW-KNIGHT/ }, PATIENT);
    expect(row.getAttribute('aria-pressed')).toBe('true');
    expect(within(card).queryByText('Not in your games yet')).toBeNull();
    const button = await within(card).findByRole('button', { name: 'Pin to game' }, PATIENT);
    await waitFor(() => expect(button).toHaveProperty('disabled', false), PATIENT);
    expect(within(card).getByRole('combobox', { name: 'Note' })).toHaveProperty('value', hornet.id);
    expect(within(card).getByRole('combobox', { name: 'Folder' }).textContent).toBe('⚔️ Bosses📁 Empty');
    fireEvent.click(button);
    expect(pinCalls()).toEqual([{ gameId: knight.id, folderId: bosses.id, noteId: hornet.id, tied: true }]);
  });

  it('shows the pin: pinned card, "Pinned" row, current choice disabled, Show and Close', async () => {
    const cache = freshCache();
    const { knight, bosses, hornet, radiance } = await library(cache);
    const pin: Pin = { gameId: knight.id, folderId: bosses.id, noteId: radiance.id, tied: true };
    openPage(cache, status({ running: [running('Hollow Knight', knight.id)], pin }));
    const pinned = await screen.findByRole('region', { name: 'Pinned note' });
    await waitFor(() => expect(pinned.textContent).toContain('Pinned to Hollow Knight'), PATIENT);
    await waitFor(() => expect(pinned.textContent).toContain('Hollow Knight · ⚔️ Bosses'), PATIENT);
    expect(within(pinned).getByText('Untitled')).toBeTruthy();
    const card = runningCard();
    expect(within(card).getByText('Pinned')).toBeTruthy();
    const current = await within(card).findByRole('button', { name: 'Pinned' }, PATIENT);
    expect(current).toHaveProperty('disabled', true);

    fireEvent.change(within(card).getByRole('combobox', { name: 'Note' }), { target: { value: hornet.id } });
    const switchButton = within(card).getByRole('button', { name: 'Switch to this note' });
    expect(switchButton).toHaveProperty('disabled', false);

    fireEvent.click(within(pinned).getByRole('button', { name: 'Show' }));
    fireEvent.click(within(pinned).getByRole('button', { name: 'Close overlay' }));
    expect(host!.calls.slice(-2)).toEqual([
      { command: 'overlay_set_visible', args: { visible: true } },
      { command: 'overlay_close', args: {} },
    ]);
    act(() =>
      host!.emit('overlay-status', status({ running: [running('Hollow Knight', knight.id)], pin, visible: true })),
    );
    expect(within(pinned).queryByRole('button', { name: 'Show' })).toBeNull();
    act(() => host!.emit('overlay-status', status({ running: [running('Hollow Knight', knight.id)] })));
    expect(screen.queryByRole('region', { name: 'Pinned note' })).toBeNull();
  });

  it('names unknown pinned things plainly', async () => {
    const pin: Pin = { gameId: 'gone', folderId: 'gone', noteId: 'gone', tied: true };
    openPage(freshCache(), status({ pin }));
    const pinned = await screen.findByRole('region', { name: 'Pinned note' });
    await waitFor(() => expect(pinned.textContent).toContain('Pinned to the game'), PATIENT);
    expect(pinned.textContent).toContain('UntitledGame · 📁 Folder');
  });

  it('preselects the running game named by "g", else selects nothing among several', async () => {
    const cache = freshCache();
    const { knight, hades } = await library(cache);
    const list = [running('Hollow Knight', knight.id), running('Hades II', hades.id)];
    openPage(cache, status({ running: list }), hades.id);
    const card = runningCard();
    const hadesRow = await within(card).findByRole('button', { name: /Detected: Hades II/ }, PATIENT);
    await waitFor(() => expect(hadesRow.getAttribute('aria-pressed')).toBe('true'));
    expect(await within(card).findByText('No folders in this game yet.', { exact: false }, PATIENT)).toBeTruthy();
    expect(within(card).getByRole('link', { name: 'Add one in Notes' }).getAttribute('href')).toBe(
      `/app/?g=${hades.id}`,
    );
    cleanup();

    openPage(cache, status({ running: list }));
    const rows = await within(runningCard()).findAllByRole('button', { name: /Detected:/ }, PATIENT);
    expect(rows.map((row) => row.getAttribute('aria-pressed'))).toEqual(['false', 'false']);
    fireEvent.click(rows[0]!);
    expect(rows[0]!.getAttribute('aria-pressed')).toBe('true');
    // A new status with the same games keeps the choice.
    act(() => host!.emit('overlay-status', status({ running: [...list] })));
    expect(rows[0]!.getAttribute('aria-pressed')).toBe('true');
  });

  it('with an empty folder chosen offers no note and no pin', async () => {
    const cache = freshCache();
    const { knight, empty } = await library(cache);
    openPage(cache, status({ running: [running('Hollow Knight', knight.id)] }));
    const card = runningCard();
    const folder = await within(card).findByRole('combobox', { name: 'Folder' }, PATIENT);
    const pinButton = within(card).getByRole('button', { name: 'Pin to game' });
    await waitFor(() => expect(pinButton).toHaveProperty('disabled', false), PATIENT);
    fireEvent.change(folder, { target: { value: empty.id } });
    const note = await within(card).findByRole('combobox', { name: 'Note' });
    await waitFor(() => expect(note.textContent).toBe('No notes in this folder'), PATIENT);
    expect(note).toHaveProperty('disabled', true);
    expect(pinButton).toHaveProperty('disabled', true);
  });

  it('adds a detected catalogue game with a folder and a note, then pins it', async () => {
    const cache = freshCache();
    openPage(cache, status({ running: [running('Counter-Strike 2', null, 'counter-strike-2')] }));
    const card = runningCard();
    expect(await within(card).findByText('Not in your games yet', {}, PATIENT)).toBeTruthy();
    expect(
      within(card).getByText('Add Counter-Strike 2 to your games and pin a new note to the overlay.'),
    ).toBeTruthy();
    fireEvent.click(within(card).getByRole('button', { name: 'Add Counter-Strike 2' }));
    await waitFor(() => expect(pinCalls()).toHaveLength(1), PATIENT);
    const pin = pinCalls()[0] as unknown as Pin;
    expect(pin.tied).toBe(true);
    expect(await cache.games.get(pin.gameId)).toMatchObject({ slug: 'counter-strike-2' });
    expect(await cache.folders.get(pin.folderId)).toMatchObject({ name: 'Notes', gameId: pin.gameId });
    expect(await cache.notes.get(pin.noteId)).toMatchObject({
      title: 'Counter-Strike 2 notes',
      folderId: pin.folderId,
    });
  });

  it.each([
    // A running entry without a usable name cannot become a game.
    ['the game cannot be added', '   ', 'Add', null, 'Game name is required'],
    // The game is listed (and so matched) before the pin is refused.
    ['the pin is refused', 'Outer Wilds', 'Add Outer Wilds', 'database is locked', 'database is locked'],
  ])('shows why adding failed when %s, and lets the user try again', async (_, name, label, pinError, shown) => {
    openPage(freshCache(), status({ running: [running(name)] }), null, {
      overlay_pin: () => {
        if (pinError) throw new Error(pinError);
        return null;
      },
    });
    const button = await screen.findByRole('button', { name: label }, PATIENT);
    fireEvent.click(button);
    expect(await screen.findByText(shown, {}, PATIENT)).toBeTruthy();
    expect(button).toHaveProperty('disabled', false);
  });

  it('shows a note of any game in the free overlay, starting at an untied pin', async () => {
    const cache = freshCache();
    const { knight, hades, bosses, hornet } = await library(cache);
    const pin: Pin = { gameId: knight.id, folderId: bosses.id, noteId: hornet.id, tied: false };
    openPage(cache, status({ pin, visible: true }));
    const card = await waitFor(freeCard, PATIENT);
    expect(within(card).getByRole('combobox', { name: 'Game' })).toHaveProperty('value', knight.id);
    expect(await within(card).findByRole('button', { name: 'Showing' }, PATIENT)).toHaveProperty('disabled', true);
    expect((await screen.findByRole('region', { name: 'Pinned note' })).textContent).toContain('In the overlay');

    fireEvent.change(within(card).getByRole('combobox', { name: 'Game' }), { target: { value: hades.id } });
    expect(await within(card).findByText('No folders in this game yet.', { exact: false }, PATIENT)).toBeTruthy();
    fireEvent.change(within(card).getByRole('combobox', { name: 'Game' }), { target: { value: knight.id } });
    const show = await within(card).findByRole('button', { name: 'Showing' }, PATIENT);
    // The same note tied to the game is another choice.
    act(() => host!.emit('overlay-status', status({ pin: { ...pin, tied: true }, visible: true })));
    await waitFor(() => expect(show.textContent).toBe('Show in overlay'));
    fireEvent.click(show);
    expect(pinCalls()).toEqual([{ gameId: knight.id, folderId: bosses.id, noteId: hornet.id, tied: false }]);
  });
});
