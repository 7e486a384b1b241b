import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { build } from 'vite';
import {
  launchChromium,
  openPageSite,
  serveDirectory,
  type Browser,
  type PageSite,
  type StaticServer,
} from './harness';

const REPO = resolve(import.meta.dirname, '..', '..');

describe('the overlay page of the built site in an ordinary browser', () => {
  let outDir = '';
  let server: StaticServer | undefined;
  let browser: Browser | undefined;

  beforeAll(async () => {
    outDir = await mkdtemp(join(tmpdir(), 'tavrel-site-'));
    await build({
      configFile: join(REPO, 'web', 'vite.config.ts'),
      logLevel: 'warn',
      build: { outDir, emptyOutDir: true },
    });
    server = await serveDirectory(outDir);
    browser = await launchChromium();
  }, 300_000);

  afterAll(async () => {
    await browser?.close();
    await server?.close();
    if (outDir) await rm(outDir, { recursive: true, force: true });
  });

  it('points to the desktop app instead of showing a panel', async () => {
    const page = await browser!.context.newPage();
    await page.goto(`${server!.origin}/overlay/`);
    await page.getByRole('heading', { name: 'The overlay lives in the desktop app' }).waitFor();
    expect(await page.locator('main').textContent()).toContain(
      'It pins your notes over the game as a normal window, with hotkeys to show, hide and lock it.',
    );
    const link = page.getByRole('link', { name: 'Get the desktop app' });
    expect(await link.getAttribute('href')).toBe('/download/');
    expect(await page.evaluate(() => document.documentElement.classList.contains('overlay-window'))).toBe(false);
    expect(await page.getByRole('button', { name: 'Overlay menu' }).count()).toBe(0);
    await page.close();
  });
});

// The real page inside a scripted host (tests/browser/pages/overlay).
describe('the overlay panel', () => {
  let site: PageSite;

  beforeAll(async () => {
    site = await openPageSite(resolve(import.meta.dirname, 'pages', 'overlay'));
  }, 120_000);

  afterAll(async () => {
    await site?.close();
  });

  type Seed = { name: string; folders: { name: string; role?: 'admin' | 'editor' | 'viewer'; notes: string[] }[] }[];
  type Made = { id: string; folders: { id: string; notes: string[] }[] }[];
  interface Setup {
    games: Seed;
    /** Index of the game in "tavrel.lastGame". */
    lastGame?: number;
    /** Pins a note: game, folder and note index, and whether tied. */
    pin?: [number, number, number, boolean];
    locked?: boolean;
    opacity?: Record<number, number>;
  }

  /** Fresh cache with the games, then the overlay page opened on it; answers the page and the ids. */
  async function openOverlay(setup: Setup): Promise<{ page: Page; made: Made }> {
    const seeder = await site.browser.context.newPage();
    await seeder.goto(`${site.origin}/?reset`);
    await seeder.waitForFunction(() => window.overlayBench !== undefined);
    const made = await seeder.evaluate(
      async ([games, last]) => {
        const ids = await window.overlayBench.seed(games);
        if (last !== null) localStorage.setItem('tavrel.lastGame', ids[last]!.id);
        return ids;
      },
      [setup.games, setup.lastGame ?? null] as const,
    );
    await seeder.close();

    const pinAt = setup.pin;
    const pin = pinAt && {
      gameId: made[pinAt[0]]!.id,
      folderId: made[pinAt[0]]!.folders[pinAt[1]]!.id,
      noteId: made[pinAt[0]]!.folders[pinAt[1]]!.notes[pinAt[2]]!,
      tied: pinAt[3],
    };
    const saved = Object.fromEntries(
      Object.entries(setup.opacity ?? {}).map(([index, opacity]) => {
        const gameId = made[Number(index)]!.id;
        return [gameId, { gameId, x: null, y: null, w: null, h: null, opacity, folderId: null, noteId: null }];
      }),
    );
    const status = {
      visible: true,
      locked: setup.locked ?? false,
      gameId: pin?.gameId ?? null,
      detected: null,
      running: [],
      pin: pin ?? null,
      exclusiveFullscreen: false,
    };
    const page = await site.browser.context.newPage();
    await page.addInitScript((state) => (window.overlayHostSetup = state), { status, saved });
    await page.goto(`${site.origin}/`);
    await page.waitForFunction(() => window.overlayHost !== undefined);
    return { page, made };
  }

  const calls = (page: Page, command: string) =>
    page.evaluate(
      (name) => window.overlayHost.calls.filter((call) => call.command === name).map((call) => call.args),
      command,
    );
  const title = (page: Page) => page.getByRole('textbox', { name: 'Note title' });
  const frameBackground = (page: Page) =>
    page.locator('.ovl-frame').evaluate((frame) => (frame as HTMLElement).style.background);
  // The alpha of the drawn background, whichever colour syntax the engine reports.
  const frameAlpha = (page: Page) =>
    page
      .locator('.ovl-frame')
      .evaluate((frame) => Number(/([\d.]+)\)$/.exec(getComputedStyle(frame).backgroundColor)?.[1]));

  it('asks for a game when there is none, in a transparent window', async () => {
    const { page } = await openOverlay({ games: [] });
    await page.getByText('Add a game in the main window to start.').waitFor();
    expect(await page.evaluate(() => document.documentElement.classList.contains('overlay-window'))).toBe(true);
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgba(0, 0, 0, 0)');
    // No games: the header names the overlay instead of offering a game list.
    expect(await page.locator('.ovl-game-name').textContent()).toBe('Overlay');
    await page.getByRole('button', { name: 'Open main window' }).click();
    await expect.poll(() => calls(page, 'open_main')).toHaveLength(1);
    await page.close();
  });

  it("shows the last chosen game's first note with its remembered opacity while nothing is pinned", async () => {
    const { page, made } = await openOverlay({
      games: [
        { name: 'Alpha', folders: [{ name: 'A', notes: ['Alpha note'] }] },
        {
          name: 'Beta',
          folders: [
            { name: 'Empty', notes: [] },
            { name: 'Bosses', notes: ['Beta first', 'Beta second'] },
          ],
        },
      ],
      lastGame: 1,
      opacity: { 1: 0.5 },
    });
    await expect.poll(() => title(page).inputValue()).toBe('Beta first');
    expect(await frameBackground(page)).toBe('color-mix(in srgb, var(--color-surface) 50%, transparent)');
    expect(await frameAlpha(page)).toBeCloseTo(0.5);
    expect(await page.getByRole('button', { name: 'Game' }).textContent()).toContain('Beta');
    expect(await page.getByRole('button', { name: 'Folder' }).textContent()).toContain('📁 Bosses');
    await page.getByRole('button', { name: 'Note' }).click();
    const options = page.getByRole('listbox', { name: 'Note' }).getByRole('option');
    expect(await options.allTextContents()).toEqual(['✓Beta first', 'Beta second']);
    // The entry already shown closes the list without pinning anything; so does a press outside.
    await options.nth(0).click();
    expect(await page.getByRole('listbox').count()).toBe(0);
    await page.getByRole('button', { name: 'Note' }).click();
    await page.locator('.ovl-body').click();
    expect(await page.getByRole('listbox').count()).toBe(0);
    expect(await calls(page, 'overlay_pin')).toEqual([]);
    await page.getByRole('button', { name: 'Note' }).click();
    await options.nth(1).click();
    const pinned = {
      gameId: made[1]!.id,
      folderId: made[1]!.folders[1]!.id,
      noteId: made[1]!.folders[1]!.notes[1],
      tied: false,
    };
    await expect.poll(() => calls(page, 'overlay_pin')).toEqual([pinned]);
    await expect.poll(() => title(page).inputValue()).toBe('Beta second');
    await page.close();
  });

  it('searches only the current game and switches the overlay to the note chosen', async () => {
    const { page, made } = await openOverlay({
      games: [
        {
          name: 'Elden Ring',
          folders: [
            { name: 'Bosses', notes: ['Margit'] },
            { name: 'Builds', notes: ['Bleed build'] },
          ],
        },
        { name: 'Valorant', folders: [{ name: 'Maps', notes: ['Bleed lineup'] }] },
      ],
      pin: [0, 0, 0, true],
    });
    await expect.poll(() => title(page).inputValue()).toBe('Margit');
    await page.getByRole('button', { name: 'Search', exact: true }).click();
    await page
      .getByRole('dialog', { name: 'Search Elden Ring' })
      .getByRole('combobox', { name: 'Search notes' })
      .fill('bleed');
    await page.getByRole('option', { name: /Bleed build/ }).waitFor();
    expect(await page.getByRole('option').allTextContents()).toEqual(['Bleed build']);
    await page.keyboard.press('Enter');
    await expect
      .poll(() => calls(page, 'overlay_pin'))
      .toEqual([
        { gameId: made[0]!.id, folderId: made[0]!.folders[1]!.id, noteId: made[0]!.folders[1]!.notes[0], tied: true },
      ]);
    expect(await page.getByRole('dialog').count()).toBe(0);
    await page.close();
  });

  it('switches to a game without notes by making a "Notes" folder with an "Untitled" note, pinned untied', async () => {
    const { page, made } = await openOverlay({
      games: [
        { name: 'Alpha', folders: [{ name: 'A', notes: ['Alpha note'] }] },
        { name: 'Gamma', folders: [] },
      ],
      pin: [0, 0, 0, false],
    });
    await expect.poll(() => title(page).inputValue()).toBe('Alpha note');
    await page.getByRole('button', { name: 'Game' }).click();
    await page.getByRole('option', { name: 'Gamma' }).click();
    await expect.poll(() => calls(page, 'overlay_pin')).toHaveLength(1);
    const [pin] = (await calls(page, 'overlay_pin')) as {
      gameId: string;
      folderId: string;
      noteId: string;
      tied: boolean;
    }[];
    expect(pin).toMatchObject({ gameId: made[1]!.id, tied: false });
    expect(await page.evaluate((id) => window.overlayBench.note(id), pin!.noteId)).toMatchObject({
      title: 'Untitled',
      folderId: pin!.folderId,
    });
    expect(await page.evaluate(() => localStorage.getItem('tavrel.lastGame'))).toBe(made[1]!.id);
    // "Untitled" shows as an empty field with the placeholder.
    await expect.poll(() => page.getByRole('button', { name: 'Folder' }).textContent()).toContain('📁 Notes');
    expect(await title(page).inputValue()).toBe('');
    expect(await title(page).getAttribute('placeholder')).toBe('Untitled');
    await page.close();
  });

  it('offers the menu items that apply, and saves the background opacity from 20 % up', async () => {
    const { page, made } = await openOverlay({
      games: [{ name: 'Alpha', folders: [{ name: 'A', notes: ['Tied note'] }] }],
      pin: [0, 0, 0, true],
    });
    await expect.poll(() => title(page).inputValue()).toBe('Tied note');
    // Tied: the game's name instead of the game list, with the tooltip.
    expect(await page.locator('.ovl-game-name').getAttribute('title')).toBe('Tied to the game: follows its window');
    expect(await page.getByRole('button', { name: 'Game' }).count()).toBe(0);

    await page.getByRole('button', { name: 'Overlay menu' }).click();
    const menu = page.getByRole('menu');
    expect(await menu.getByRole('menuitem').allTextContents()).toEqual([
      'New note',
      'Detach from game (move freely)',
      'Lock (clicks go to the game)Ctrl+Shift+K',
      'HideCtrl+Shift+H',
      'Close overlay',
    ]);
    expect(await menu.getByRole('separator').count()).toBe(2);
    expect(await menu.textContent()).toContain('Background92%');

    const slider = page.getByRole('slider', { name: 'Background opacity' });
    expect(await slider.getAttribute('min')).toBe('20');
    await slider.fill('60');
    await expect.poll(() => calls(page, 'save_overlay_opacity')).toEqual([{ gameId: made[0]!.id, opacity: 0.6 }]);
    expect(await menu.textContent()).toContain('Background60%');
    expect(await slider.evaluate((input) => (input as HTMLElement).style.getPropertyValue('--pct'))).toBe('50%');
    expect(await frameAlpha(page)).toBeCloseTo(0.6);
    await slider.fill('5');
    expect(await slider.inputValue()).toBe('20');

    await page.keyboard.press('Escape');
    expect(await page.getByRole('menu').count()).toBe(0);
    await page.getByRole('button', { name: 'Overlay menu' }).click();
    await page.getByRole('menuitem', { name: 'Detach from game (move freely)' }).click();
    expect(await page.getByRole('menu').count()).toBe(0);
    const pinned = made[0]!;
    await expect
      .poll(() => calls(page, 'overlay_pin'))
      .toEqual([
        { gameId: pinned.id, folderId: pinned.folders[0]!.id, noteId: pinned.folders[0]!.notes[0], tied: false },
      ]);
    // Untied now: the game list is back.
    await page.getByRole('button', { name: 'Game' }).waitFor();
    await page.close();
  });

  it('locks: no header or grip, the lock hotkey label, and the editor turns read-only', async () => {
    const { page } = await openOverlay({
      games: [{ name: 'Alpha', folders: [{ name: 'A', notes: ['Locked note'] }] }],
      pin: [0, 0, 0, false],
    });
    await page.locator('.ProseMirror[contenteditable="true"]').waitFor();
    await page.getByRole('button', { name: 'Overlay menu' }).click();
    await page.getByRole('menuitem', { name: /^Lock/ }).click();
    await expect.poll(() => calls(page, 'overlay_set_locked')).toEqual([{ locked: true }]);
    await page.locator('.ovl-locked-label').waitFor();
    expect(await page.locator('.ovl-locked-label').textContent()).toBe('Ctrl+Shift+K to unlock');
    expect(await page.locator('.ovl-locked-label').evaluate((label) => getComputedStyle(label).pointerEvents)).toBe(
      'none',
    );
    expect(await page.locator('header').count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Resize overlay' }).count()).toBe(0);
    expect(await title(page).getAttribute('readonly')).not.toBeNull();
    await page.locator('.ProseMirror[contenteditable="false"]').waitFor();

    await page.evaluate(() => window.overlayHost.update({ locked: false }));
    await page.getByRole('button', { name: 'Resize overlay' }).waitFor();
    expect(await page.locator('.ovl-locked-label').count()).toBe(0);
    await page.close();
  });

  it('drags from the header but not from its controls, and resizes from the grip', async () => {
    const { page } = await openOverlay({
      games: [{ name: 'Alpha', folders: [{ name: 'A', notes: ['Note'] }] }],
      pin: [0, 0, 0, false],
    });
    await expect.poll(() => title(page).inputValue()).toBe('Note');
    const ops = () => page.evaluate(() => window.overlayHost.windowOps);
    await page.locator('.ovl-grip-icon').click();
    await expect.poll(ops).toEqual(['startDragging']);
    // Controls in the header and other buttons than the left one do not move the window.
    await page.getByRole('button', { name: 'Folder' }).click();
    await page.getByRole('listbox', { name: 'Folder' }).waitFor();
    await page.keyboard.press('Escape');
    expect(await page.getByRole('listbox').count()).toBe(0);
    await page.locator('.ovl-grip-icon').click({ button: 'right' });
    await page.getByRole('button', { name: 'Resize overlay' }).hover();
    await page.mouse.down();
    await page.mouse.up();
    await expect.poll(ops).toEqual(['startDragging', 'startResize']);
    expect(await page.getByRole('button', { name: 'Resize overlay' }).getAttribute('title')).toBe('Drag to resize');
    await page.close();
  });

  it('saves the title after a pause and on leaving, and an empty title as "Untitled"', async () => {
    const { page, made } = await openOverlay({
      games: [{ name: 'Alpha', folders: [{ name: 'A', notes: ['Old title'] }] }],
      pin: [0, 0, 0, false],
    });
    const noteId = made[0]!.folders[0]!.notes[0]!;
    const stored = () => page.evaluate(async (id) => (await window.overlayBench.note(id))?.title, noteId);
    await expect.poll(() => title(page).inputValue()).toBe('Old title');
    await title(page).fill('Boss order');
    await expect.poll(stored).toBe('Boss order');
    expect(await title(page).evaluate((input) => input === document.activeElement)).toBe(true);

    await title(page).fill('');
    await page.locator('.ProseMirror').click();
    await expect.poll(stored).toBe('Untitled');
    expect(await title(page).inputValue()).toBe('');
    await page.close();
  });

  it('keeps a viewer folder read-only without "New note", and reports a deleted pinned note', async () => {
    const { page, made } = await openOverlay({
      games: [
        {
          name: 'Alpha',
          folders: [
            { name: 'Shared', role: 'viewer', notes: ['Their note'] },
            { name: 'Also shared', role: 'viewer', notes: [] },
          ],
        },
      ],
      pin: [0, 0, 0, false],
    });
    await expect.poll(() => title(page).inputValue()).toBe('Their note');
    expect(await title(page).getAttribute('readonly')).not.toBeNull();
    await page.locator('.ProseMirror[contenteditable="false"]').waitFor();
    await page.getByRole('button', { name: 'Overlay menu' }).click();
    expect(await page.getByRole('menuitem', { name: 'New note' }).count()).toBe(0);
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Folder' }).click();
    await page.getByRole('option', { name: /Also shared/ }).click();
    expect(await calls(page, 'overlay_pin')).toEqual([]);

    await page.evaluate((id) => window.overlayBench.deleteNote(id), made[0]!.folders[0]!.notes[0]!);
    await page.getByText('The pinned note was deleted.').waitFor();
    await page.getByRole('button', { name: 'Close overlay' }).click();
    await expect.poll(() => calls(page, 'overlay_close')).toHaveLength(1);
    await page.close();
  });
  describe('hands-free actions', () => {
    const deaths = { id: 'counter-deaths', label: 'Deaths', target: 20 };
    /** Writes a checklist of `items` and the counter into the open note, through its editor. */
    async function writeContent(page: Page, items: string[]) {
      await page.locator('.ProseMirror').waitFor();
      await page.evaluate(
        ([texts, counter]) => {
          const dom = document.querySelector('.ProseMirror') as HTMLElement & {
            editor: { commands: { setContent(content: unknown): boolean } };
          };
          const item = (text: string) => ({
            type: 'taskItem',
            attrs: { checked: false },
            content: [{ type: 'paragraph', content: [{ type: 'text', text }] }],
          });
          dom.editor.commands.setContent({
            type: 'doc',
            content: [
              { type: 'taskList', content: texts.map(item) },
              { type: 'counter', attrs: counter },
            ],
          });
        },
        [items, deaths] as const,
      );
    }
    const act = (page: Page, action: string) =>
      page.evaluate(
        (name) => window.overlayHost.handsFree(name as Parameters<Window['overlayHost']['handsFree']>[0]),
        action,
      );
    const feedback = (page: Page) => page.getByTestId('hands-free-feedback').textContent();
    const ticked = (page: Page) =>
      page
        .locator('.ProseMirror li[data-checked]')
        .evaluateAll((items) => items.map((item) => item.getAttribute('data-checked')));

    it('ticks, unticks and counts on a locked overlay as undoable edits, and shows what it did', async () => {
      const { page } = await openOverlay({
        games: [{ name: 'Alpha', folders: [{ name: 'Route', notes: ['Run'] }] }],
        pin: [0, 0, 0, false],
      });
      await writeContent(page, ['Kill the Watcher', 'Open the gate']);
      await page.evaluate(() => window.overlayHost.update({ locked: true }));
      await page.locator('.ProseMirror[contenteditable="false"]').waitFor();

      await act(page, 'tickNext');
      await expect.poll(() => ticked(page)).toEqual(['true', 'false']);
      expect(await feedback(page)).toBe('✓ Kill the Watcher');
      expect(await page.locator('li.ovl-hands-free-flash').count()).toBe(1);
      await act(page, 'tickNext');
      await expect.poll(() => feedback(page)).toBe('✓ Open the gate');
      await act(page, 'untickLast');
      await expect.poll(() => ticked(page)).toEqual(['true', 'false']);
      expect(await feedback(page)).toBe('☐ Open the gate');

      await act(page, 'counterUp');
      await act(page, 'counterUp');
      await act(page, 'counterDown');
      await expect.poll(() => page.getByTestId('counter-value').textContent()).toBe('1 / 20');
      expect(await feedback(page)).toBe('Deaths 1 / 20');

      // Ordinary edits: once unlocked, the editor's undo takes each counter
      // step back, newest first, and then the last untick.
      await page.evaluate(() => window.overlayHost.update({ locked: false }));
      await page.locator('.ProseMirror[contenteditable="true"]').focus();
      for (const value of ['2 / 20', '1 / 20', '0 / 20']) {
        await page.keyboard.press('Control+z');
        await expect.poll(() => page.getByTestId('counter-value').textContent()).toBe(value);
      }
      expect(await ticked(page)).toEqual(['true', 'false']);
      await page.keyboard.press('Control+z');
      await expect.poll(() => ticked(page)).toEqual(['true', 'true']);
      await page.close();
    });

    it('answers "Read-only note" for a viewer and changes nothing, but still moves to the next note', async () => {
      const { page, made } = await openOverlay({
        games: [{ name: 'Alpha', folders: [{ name: 'Shared', role: 'viewer', notes: ['First', 'Second'] }] }],
        pin: [0, 0, 0, false],
      });
      await page.locator('.ProseMirror[contenteditable="false"]').waitFor();
      await act(page, 'tickNext');
      await expect.poll(() => feedback(page)).toBe('Read-only note');
      await act(page, 'nextNote');
      await expect.poll(() => feedback(page)).toBe('Second 2/2');
      const folder = made[0]!.folders[0]!;
      expect(await calls(page, 'overlay_pin')).toEqual([
        { gameId: made[0]!.id, folderId: folder.id, noteId: folder.notes[1], tied: false },
      ]);
      await expect.poll(() => title(page).inputValue()).toBe('Second');
      await page.close();
    });
  });
});
