// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import '../../data/testCache';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { freshCache } from '../../data/testCache';
import { addGame } from '../../data/gameOps';
import { createFolder } from '../../data/folderOps';
import { createNote } from '../../data/noteOps';
import { clearLocalData, GUEST_MOVE_PENDING, importGuestData } from '../../data/guestImport';
import { GUEST_CACHE_NAME, openCache } from '../../data/localCache';
import { GuestImportPrompt } from './GuestImportPrompt';
import { GUEST_IMPORT_HANDLED, shouldOfferGuestImport } from './guestImport';

const guest = openCache(GUEST_CACHE_NAME);

afterEach(async () => {
  cleanup();
  await clearLocalData(guest);
});

async function guestWithNote() {
  const game = await addGame(guest, { slug: 'valorant', name: 'Valorant' });
  const folder = await createFolder(guest, game.id, 'Maps');
  return createNote(guest, folder.id, 'Ascent');
}

// IndexedDB work here waits on timers of a shared, busy machine.
const SLOW = { timeout: 10_000 };
const dialog = () => screen.findByRole('dialog', { name: 'Bring your guest notes?' }, SLOW);

describe('shouldOfferGuestImport', () => {
  it('asks only a user cache, once, and only when the guest has games', async () => {
    const user = freshCache();
    expect(await shouldOfferGuestImport(user, guest)).toBe(false);
    await guestWithNote();
    expect(await shouldOfferGuestImport(user, guest)).toBe(true);
    expect(await shouldOfferGuestImport(guest, guest)).toBe(false);
    await user.meta.put({ key: GUEST_IMPORT_HANDLED, value: 1 });
    expect(await shouldOfferGuestImport(user, guest)).toBe(false);
  });
});

describe('GuestImportPrompt', () => {
  it.each([
    ['Escape', () => fireEvent.keyDown(document, { key: 'Escape' })],
    ['"Keep them separate"', () => fireEvent.click(screen.getByRole('button', { name: 'Keep them separate' }))],
  ])('remembers the answer when closed with %s and leaves the guest notes', async (_how, close) => {
    await guestWithNote();
    const user = freshCache();
    render(<GuestImportPrompt db={user} />);
    await dialog();
    // The dialog listens for Escape from an effect that runs after it shows.
    await act(async () => {});
    act(close);
    await waitFor(
      async () => expect((await user.meta.get(GUEST_IMPORT_HANDLED))?.value).toEqual(expect.any(Number)),
      SLOW,
    );
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(await guest.notes.count()).toBe(1);
    expect(await user.notes.count()).toBe(0);
    // Not offered again for this account on this device.
    expect(await shouldOfferGuestImport(user, guest)).toBe(false);
  });

  it('moves the guest notes into the account and empties the guest cache', async () => {
    const note = await guestWithNote();
    const user = freshCache();
    render(<GuestImportPrompt db={user} />);
    await dialog();
    fireEvent.click(screen.getByRole('button', { name: 'Move to my account' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), SLOW);
    expect(await user.notes.get(note.id)).toMatchObject({ title: 'Ascent' });
    expect(await guest.games.count()).toBe(0);
    expect(await user.meta.get(GUEST_IMPORT_HANDLED)).toBeTruthy();
  });

  it('finishes a move that a closed page left under way, without asking again', async () => {
    const note = await guestWithNote();
    const user = freshCache();
    // The page went after copying the rows, before the documents and the guest cache were dealt with.
    await importGuestData(guest, user);
    render(<GuestImportPrompt db={user} />);
    await waitFor(async () => expect(await user.meta.get(GUEST_IMPORT_HANDLED)).toBeTruthy(), SLOW);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(await guest.games.count()).toBe(0);
    expect(await user.meta.get(GUEST_MOVE_PENDING)).toBeUndefined();
    expect((await user.notes.toArray()).map((row) => row.id)).toEqual([note.id]);
  });
});
