import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { openPageSite, type PageSite } from './harness';

const PAGE_DIR = resolve(import.meta.dirname, 'pages', 'library');
// A 1 × 1 PNG: box art that loads without a network.
const PIXEL =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

let site: PageSite;
let pageCount = 0;

interface PageSetup {
  query?: string;
  /** Local storage entries, written as JSON before the page loads. */
  storage?: Record<string, unknown>;
  /** The fake host's starting state (see the page). */
  host?: Window['libraryHostInit'];
}

/** A fresh page on its own empty cache, with its local storage and fake host in place first. */
async function openPage({ query = '', storage = {}, host = {} }: PageSetup = {}): Promise<Page> {
  const page = await site.browser.context.newPage();
  const db = `tavrel-test-${++pageCount}`;
  await page.addInitScript(
    ({ entries, hostInit }) => {
      localStorage.clear();
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, JSON.stringify(value));
      window.libraryHostInit = hostInit;
    },
    { entries: storage, hostInit: host },
  );
  await page.goto(`${site.origin}/?db=${db}${query ? `&${query}` : ''}`);
  await page.waitForFunction(() => window.library !== undefined);
  return page;
}

const games = (page: Page) => page.evaluate(() => window.library.games());
const dialog = (page: Page) => page.getByRole('dialog');
const search = (page: Page) => dialog(page).getByRole('textbox', { name: 'Search games' });
const rowNames = (page: Page) => dialog(page).locator('.add-game-rows .add-game-row-name').allTextContents();

async function openDialog(page: Page) {
  await page.getByRole('button', { name: 'Add a game' }).click();
  await search(page).waitFor();
}

beforeAll(async () => {
  site = await openPageSite(PAGE_DIR);
}, 120_000);

afterAll(async () => {
  await site?.close();
});

describe('the add-game dialog over a real cache', () => {
  it('ranks catalogue rows as the user types and adds the chosen game to the rail', async () => {
    const page = await openPage();
    await openDialog(page);
    expect(await search(page).getAttribute('placeholder')).toBe('Search games, or type any name…');
    expect(await search(page).evaluate((input) => input === document.activeElement)).toBe(true);
    expect(await rowNames(page)).toHaveLength(41);

    await search(page).fill('Val');
    // Prefix matches first, then substring matches, shorter names first ("ri-val-s" holds "val" too).
    expect(await rowNames(page)).toEqual(['Valheim', 'Valorant', 'Marvel Rivals', 'Stardew Valley']);
    await search(page).fill('dead day');
    expect(await rowNames(page)).toEqual(['Dead by Daylight']);

    await dialog(page).getByRole('button', { name: 'Dead by Daylight' }).click();
    await page.getByRole('navigation', { name: 'Games' }).getByRole('button', { name: 'Dead by Daylight' }).waitFor();
    expect(await search(page).inputValue()).toBe('');
    const [game] = await games(page);
    expect(game).toMatchObject({
      slug: 'dead-by-daylight',
      name: 'Dead by Daylight',
      color: expect.stringMatching(/^#[0-9a-f]{6}$/),
    });
    expect(await page.getByTestId('selected').textContent()).toBe('Dead by Daylight');
  });

  it('keeps one Valorant when it is chosen twice before the list catches up', async () => {
    const page = await openPage();
    await openDialog(page);
    await search(page).fill('valorant');
    // Two presses in one go, as a double click that beats the list's update would land.
    await dialog(page)
      .getByRole('button', { name: 'Valorant' })
      .evaluate((button: HTMLButtonElement) => {
        button.click();
        button.click();
      });
    const row = dialog(page).getByRole('button', { name: /^Valorant/ });
    await row.filter({ hasText: 'Added' }).waitFor();
    expect(await row.isDisabled()).toBe(true);
    expect((await games(page)).map((game) => game.name)).toEqual(['Valorant']);
  });

  it('offers any other name as a custom game, written as typed', async () => {
    const page = await openPage();
    await openDialog(page);
    await search(page).fill('valorant');
    expect(await dialog(page).getByText('Custom game', { exact: true }).count()).toBe(0);

    await search(page).fill('  Outer Wilds ');
    await dialog(page).getByText('Not in our list yet. Add it as a custom game:').waitFor();
    await dialog(page).getByRole('button', { name: 'Add “Outer Wilds” Custom game' }).click();
    await expect
      .poll(async () => (await games(page)).map((game) => [game.slug, game.name]))
      .toEqual([[null, 'Outer Wilds']]);

    // Listed now: the same name in other case is not offered again.
    await search(page).fill('OUTER WILDS');
    await dialog(page).getByText('Not in our list yet. Add it as a custom game:').waitFor();
    expect(await dialog(page).getByText('Custom game', { exact: true }).count()).toBe(0);
  });

  it('shows the remembered popular games without non-game categories and adds catalogue games by name', async () => {
    const page = await openPage({
      storage: {
        'tavrel.twitchGames': [
          { id: '509658', name: 'Just Chatting', boxArt: PIXEL },
          { id: '32399', name: 'Counter-Strike 2', boxArt: 'https://art.invalid/32399-52x72.jpg' },
          { id: '516575', name: 'VALORANT', boxArt: PIXEL },
          { id: '1', name: 'Outer Wilds', boxArt: PIXEL },
        ],
      },
    });
    await openDialog(page);
    const popular = dialog(page).getByRole('region', { name: 'Popular on Twitch' });
    const tiles = popular.getByRole('button');
    expect(await tiles.allTextContents()).toEqual(['Counter-Strike 2', 'VALORANT', 'Outer Wilds']);
    expect(await tiles.first().locator('img').getAttribute('src')).toBe('https://art.invalid/32399-285x380.jpg');

    await tiles.filter({ hasText: 'VALORANT' }).click();
    await tiles.filter({ hasText: 'Outer Wilds' }).click();
    await expect
      .poll(async () => (await games(page)).map((game) => [game.slug, game.name]))
      .toEqual([
        ['valorant', 'Valorant'],
        [null, 'Outer Wilds'],
      ]);
    await expect.poll(() => tiles.filter({ hasText: 'VALORANT' }).isDisabled()).toBe(true);
    expect(await tiles.filter({ hasText: 'Counter-Strike 2' }).isDisabled()).toBe(false);
  });

  it('clears the field when closed by Escape or a click beside it', async () => {
    const page = await openPage();
    await openDialog(page);
    await search(page).fill('Hades');
    await page.keyboard.press('Escape');
    await dialog(page).waitFor({ state: 'detached' });
    await openDialog(page);
    expect(await search(page).inputValue()).toBe('');
    await search(page).fill('Hades');
    await page.mouse.click(5, 5);
    await dialog(page).waitFor({ state: 'detached' });
    await openDialog(page);
    expect(await search(page).inputValue()).toBe('');
  });
});

describe('the game rail and its badges', () => {
  it('lists the Overlay entry, the games, "Add a game" and the footer in order', async () => {
    const page = await openPage();
    await openDialog(page);
    await search(page).fill('Elden Ring');
    await dialog(page).getByRole('button', { name: 'Elden Ring' }).click();
    await search(page).fill('Minecraft');
    await dialog(page).getByRole('button', { name: 'Minecraft' }).click();
    await page.keyboard.press('Escape');

    const rail = page.getByRole('navigation', { name: 'Games' });
    await rail.getByRole('button', { name: 'Minecraft' }).waitFor();
    const order = await rail
      .locator('a, button, [data-testid]')
      .evaluateAll((elements) => elements.map((element) => element.getAttribute('aria-label') ?? element.textContent));
    expect(order).toEqual(['Overlay', 'Elden Ring', 'Minecraft', 'Add a game', 'me']);
    expect(await rail.getByRole('link', { name: 'Overlay' }).getAttribute('href')).toBe('/app/overlay/');
    expect(await rail.evaluate((element) => element.getBoundingClientRect().width)).toBe(72);

    // The last game added is the active one; its badge shows initials and is the squarer one.
    const minecraft = rail.getByRole('button', { name: 'Minecraft' });
    expect(await minecraft.getAttribute('aria-current')).toBe('true');
    expect(await minecraft.textContent()).toBe('MI');
    expect(await rail.getByRole('button', { name: 'Elden Ring' }).textContent()).toBe('ER');
    const radius = (name: string) =>
      rail
        .getByRole('button', { name })
        .locator('.game-badge')
        .evaluate((badge) => parseFloat(getComputedStyle(badge).borderTopLeftRadius));
    // Both radii move at once (a short transition): compare them in each poll.
    await expect.poll(async () => (await radius('Elden Ring')) - (await radius('Minecraft'))).toBeGreaterThan(0);

    await rail.getByRole('button', { name: 'Elden Ring' }).click();
    expect(await page.getByTestId('selected').textContent()).toBe('Elden Ring');
  });

  it.each([
    ['inside the app', 'host', ['Overlay', 'Add a game', 'Install update 0.3.0 and restart', 'me']],
    ['in an ordinary browser', '', ['Overlay', 'Add a game', 'me']],
  ])('ends with the update button, then the footer, %s', async (_, query, expected) => {
    const page = await openPage({ query, host: { pendingUpdate: '0.3.0' } });
    const rail = page.getByRole('navigation', { name: 'Games' });
    await rail.getByTestId('footer').waitFor();
    if (query) await rail.getByRole('button', { name: 'Install update 0.3.0 and restart' }).waitFor();
    const order = await rail
      .locator('a, button, [data-testid]')
      .evaluateAll((elements) => elements.map((element) => element.getAttribute('aria-label') ?? element.textContent));
    expect(order).toEqual(expected);
  });

  it('shows remembered box art, and initials when the image fails to load', async () => {
    const now = Date.now();
    const page = await openPage({
      storage: {
        'tavrel.gameArt': {
          valorant: { u: PIXEL, t: now },
          eldenring: { u: 'http://127.0.0.1:9/er-52x72.jpg', t: now },
        },
      },
    });
    // A badge shows initials until its art is known, too: note when the rail tries the broken image.
    await page.evaluate(() => {
      new MutationObserver((records) => {
        const broken = 'nav.game-rail img[src^="http://127.0.0.1:9/"]';
        const added = records.flatMap((record) => [...record.addedNodes]);
        const tried = (node: Node) =>
          node instanceof Element && (node.matches(broken) || node.querySelector(broken) !== null);
        if (added.some(tried)) {
          document.body.dataset.brokenArtTried = 'yes';
        }
      }).observe(document.body, { childList: true, subtree: true });
    });
    await openDialog(page);
    for (const name of ['Valorant', 'Elden Ring']) {
      await search(page).fill(name);
      await dialog(page).getByRole('button', { name }).click();
    }
    await page.keyboard.press('Escape');
    const rail = page.getByRole('navigation', { name: 'Games' });
    const badge = (name: string) => rail.getByRole('button', { name }).locator('.game-badge');
    await expect.poll(() => badge('Valorant').getAttribute('data-art')).toBe('image');
    expect(
      await badge('Valorant')
        .locator('img')
        .evaluate((image: HTMLImageElement) => image.naturalWidth),
    ).toBe(1);
    await expect.poll(() => page.evaluate(() => document.body.dataset.brokenArtTried)).toBe('yes');
    await expect.poll(() => badge('Elden Ring').getAttribute('data-art')).toBe('initials');
    expect(await badge('Elden Ring').textContent()).toBe('ER');
    expect(await badge('Elden Ring').locator('img').count()).toBe(0);
  });
});

describe('removing a game', () => {
  it('asks first, then deletes the game and drops the selection', async () => {
    const page = await openPage();
    await openDialog(page);
    await search(page).fill('Terraria');
    await dialog(page).getByRole('button', { name: 'Terraria' }).click();
    await page.keyboard.press('Escape');
    await page.getByTestId('selected').filter({ hasText: 'Terraria' }).waitFor();

    await page.getByRole('button', { name: 'Game options' }).click();
    await page.getByRole('menuitem', { name: 'Remove game…' }).click();
    const confirm = page.getByRole('dialog');
    expect(await confirm.getByRole('heading').textContent()).toBe('Remove Terraria?');
    await confirm
      .getByText('This deletes the game from your list, together with all of its folders and notes.')
      .waitFor();

    await confirm.getByRole('button', { name: 'Cancel' }).click();
    expect(await games(page)).toHaveLength(1);

    await page.getByRole('button', { name: 'Game options' }).click();
    await page.getByRole('menuitem', { name: 'Remove game…' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Remove game & notes' }).click();
    await page.getByTestId('selected').filter({ hasText: 'No game selected' }).waitFor();
    await expect.poll(() => games(page)).toEqual([]);
    expect(await page.getByRole('navigation', { name: 'Games' }).getByRole('button').allTextContents()).toEqual(['']);
  });
});

describe('the game detection section', () => {
  const VALORANT = { gameId: 'g1', name: 'Valorant', defaults: ['VALORANT-Win64-Shipping.exe'], override: null };
  const detectPage = (host: PageSetup['host'], game = 'g1', name = 'Valorant') =>
    openPage({ query: `view=detect&host&game=${game}&name=${encodeURIComponent(name)}`, host });
  const code = (page: Page) => page.getByLabel('Detected process');
  const commands = (page: Page, command: string) =>
    page.evaluate(
      (name) => window.libraryHost.calls.filter((call) => call.command === name).map((call) => call.args),
      command,
    );
  const processRows = (page: Page) => page.getByRole('list', { name: 'Running processes' }).getByRole('button');

  it('shows the default executables of a game, or "Not set" for a game the host does not know', async () => {
    const page = await detectPage({ games: [VALORANT], held: ['get_bindings'] });
    expect(await code(page).textContent()).toBe('…');
    await page.evaluate(() => window.libraryHost.release('get_bindings'));
    await code(page).filter({ hasText: 'VALORANT-Win64-Shipping.exe' }).waitFor();
    await page
      .getByText(
        'When this process is running, Valorant shows up under Running now in the Overlay tab, where you pin a note to it.',
      )
      .waitFor();
    expect(await page.getByRole('button', { name: 'Change' }).count()).toBe(1);
    expect(await page.getByText('Custom', { exact: true }).count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Use default' }).count()).toBe(0);

    const unknown = await detectPage({ games: [VALORANT] }, 'g9', 'Outer Wilds');
    await code(unknown).filter({ hasText: 'Not set' }).waitFor();
    expect(await unknown.getByRole('button', { name: 'Pick process' }).count()).toBe(1);
  });

  it('binds a process picked from the filtered list, then goes back to the default', async () => {
    const page = await detectPage({
      games: [VALORANT],
      processes: ['explorer.exe', 'VALORANT-Win64-Shipping.exe', 'RiotClientServices.exe'],
      held: ['list_processes'],
    });
    await code(page).filter({ hasText: 'VALORANT' }).waitFor();
    await page.getByRole('button', { name: 'Change' }).click();
    await page.getByText('Loading…').waitFor();
    await page.evaluate(() => window.libraryHost.release('list_processes'));
    const filter = page.getByRole('textbox', { name: 'Filter processes' });
    expect(await filter.evaluate((input) => input === document.activeElement)).toBe(true);
    expect(await filter.getAttribute('placeholder')).toBe('Start the game, then find its .exe');
    await expect.poll(() => processRows(page).count()).toBe(3);
    // The bound executable carries the tick.
    expect(await processRows(page).filter({ hasText: 'VALORANT-Win64-Shipping.exe' }).getByLabel('Bound').count()).toBe(
      1,
    );
    expect(await processRows(page).filter({ hasText: 'explorer.exe' }).getByLabel('Bound').count()).toBe(0);

    await filter.fill('  RIOT ');
    expect(await processRows(page).allTextContents()).toEqual(['RiotClientServices.exe']);
    await filter.fill('steam');
    await page.getByText('No matching process. Is the game running?').waitFor();

    await page.evaluate(() => window.libraryHost.processes.push('steam.exe'));
    await page.getByRole('button', { name: 'Refresh process list' }).click();
    expect(await page.getByRole('button', { name: 'Refresh process list' }).getAttribute('title')).toBe('Refresh');
    await processRows(page).filter({ hasText: 'steam.exe' }).click();

    await code(page)
      .filter({ hasText: /^steam\.exe$/ })
      .waitFor();
    expect(await commands(page, 'set_binding')).toEqual([{ gameId: 'g1', process: 'steam.exe' }]);
    expect(await commands(page, 'list_processes')).toHaveLength(2);
    expect(await page.getByRole('textbox', { name: 'Filter processes' }).count()).toBe(0);
    await page.getByText('Custom', { exact: true }).waitFor();

    // Opened again, the filter starts empty.
    await page.getByRole('button', { name: 'Change' }).click();
    expect(await page.getByRole('textbox', { name: 'Filter processes' }).inputValue()).toBe('');
    await page.getByRole('button', { name: 'Cancel' }).click();

    await page.getByRole('button', { name: 'Use default' }).click();
    await code(page).filter({ hasText: 'VALORANT-Win64-Shipping.exe' }).waitFor();
    expect((await commands(page, 'set_binding'))[1]).toEqual({ gameId: 'g1', process: null });
    expect(await page.getByRole('button', { name: 'Use default' }).count()).toBe(0);
  });

  it('stays as it was when the host refuses the binding', async () => {
    const page = await detectPage({ games: [VALORANT], processes: ['steam.exe'] });
    await code(page).filter({ hasText: 'VALORANT' }).waitFor();
    await page.evaluate(() => window.libraryHost.failing.push('set_binding'));
    await page.getByRole('button', { name: 'Change' }).click();
    await page.getByRole('textbox', { name: 'Filter processes' }).fill('steam');
    await processRows(page).first().click();
    await expect.poll(async () => (await commands(page, 'set_binding')).length).toBe(1);
    expect(await page.getByRole('textbox', { name: 'Filter processes' }).inputValue()).toBe('steam');
    expect(await code(page).textContent()).toBe('VALORANT-Win64-Shipping.exe');
  });
});
