import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { HostStandIn } from '../../web/data/hostStandIn';
import { useCloudSite } from './cloudSite';
import { hostStandInScript } from './site';
import { ARRIVAL_MS, addGame, newFolder, newNote, noteTitles, openFolder, query } from './workspaceSteps';

// One account on two devices (two browser profiles) against the local cloud
// service: what one makes, online or offline, reaches the other.
const cloud = useCloudSite();
const JOURNEY_MS = 240_000;

const footer = (page: Page, text: string) => page.getByText(text, { exact: true });

describe('one account on two devices', () => {
  it(
    'brings games, folders and notes across, also those made offline on both, and ends "Synced" on both',
    async () => {
      const user = await cloud.createUser({ name: 'Nova' });
      const one = await cloud.openDevice(user);
      const two = await cloud.openDevice(user);

      await addGame(one.page, 'Valorant');
      await newFolder(one.page, 'Raid prep');
      await newNote(one.page, 'Boss route');
      await openFolder(two.page, 'Valorant', 'Raid prep');
      await expect.poll(() => noteTitles(two.page), { timeout: ARRIVAL_MS }).toEqual(['Boss route']);

      for (const device of [one, two]) await device.context.setOffline(true);
      await footer(one.page, 'Offline').waitFor();
      await newNote(one.page, 'Written offline on one');
      await addGame(one.page, 'Homebrew Quest');
      await newFolder(one.page, 'Lore');
      await newNote(one.page, 'Origins');
      await newNote(two.page, 'Written offline on two');
      for (const device of [one, two]) await device.context.setOffline(false);

      const all = ['Boss route', 'Written offline on one', 'Written offline on two'];
      await expect.poll(() => noteTitles(two.page), { timeout: ARRIVAL_MS }).toEqual(all);
      await openFolder(one.page, 'Valorant', 'Raid prep');
      await expect.poll(() => noteTitles(one.page), { timeout: ARRIVAL_MS }).toEqual(all);
      await openFolder(two.page, 'Homebrew Quest', 'Lore');
      await expect.poll(() => noteTitles(two.page), { timeout: ARRIVAL_MS }).toEqual(['Origins']);
      for (const device of [one, two]) await footer(device.page, 'Synced').waitFor({ timeout: ARRIVAL_MS });
    },
    JOURNEY_MS,
  );
});

describe('a catalogue game set up as a guest in the desktop app', () => {
  it(
    "is re-keyed to the catalogue's cloud id at the first sync; the host's data and the address follow",
    async () => {
      const user = await cloud.createUser({ name: 'Rook' });
      const cloudId = (await user.api.from('games').select('id').eq('slug', 'valorant').single()).data!.id as string;
      const context = await cloud.newVisitor();
      await context.addInitScript(await hostStandInScript((install) => install({ label: 'main' }), null));
      const page = await context.newPage();
      await page.goto(`${cloud.origin}/app/`);
      await addGame(page, 'Valorant');
      await newFolder(page, 'Agents');
      const guestId = query(page).get('g')!;
      const folderId = query(page).get('f')!;
      expect(guestId).not.toBe(cloudId);

      await cloud.openSignedIn(page, user);
      await page.getByRole('button', { name: 'Move to my account' }).click();
      const hostMoves = () =>
        page.evaluate(() =>
          (window as unknown as { hostStandIn: HostStandIn }).hostStandIn.calls.filter(
            (call) => call.command === 'move_game_data',
          ),
        );
      await expect
        .poll(hostMoves, { timeout: ARRIVAL_MS })
        .toEqual([{ command: 'move_game_data', args: { fromGameId: guestId, toGameId: cloudId } }]);
      await footer(page, 'Synced').waitFor({ timeout: ARRIVAL_MS });
      expect((await user.api.from('folders').select('game_id').eq('name', 'Agents').single()).data).toEqual({
        game_id: cloudId,
      });
      // An address still naming the old id keeps its folder, under the game's new id.
      await page.goto(`${cloud.origin}/app/?g=${guestId}&f=${folderId}`);
      await expect.poll(() => [query(page).get('g'), query(page).get('f')]).toEqual([cloudId, folderId]);
      await context.close();
    },
    JOURNEY_MS,
  );
});
