import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core-140';
import { FOLDER_ICONS } from '../../web/workspace/notes/folderIcons';
import { APP_ORIGIN, invokeValue, startApp, type RunningApp } from './harness/app';
import { run, waitFor } from './harness/processes';
import { seedGuestLibrary, type Seeded } from './harness/workspace';
import { windowTitled } from './harness/x11';

// What a player sees on a fresh install: every screen of the main window at
// 1280×820 and the overlay at its 400 px width, saved under
// tests/desktop/.output/look/ for a person to look at, with the checks that
// caught what looked wrong: folder icons that depended on a colour emoji font
// the system lacked, a horizontal scrollbar under each note preview, and the
// engine's light scrollbars in the dark interface.

const SHOTS = join(import.meta.dirname, '.output', 'look');
const MAIN_SIZE = { width: 1280, height: 820 };

/** A game with one folder per icon and enough long notes in the first to scroll. */
function seedLibrary(page: Page): Promise<Seeded> {
  return seedGuestLibrary(page, {
    game: 'Hollow Knight',
    folders: FOLDER_ICONS.map((icon, index) => ({ name: `Folder ${index + 1}`, icon })),
    notes: Array.from({ length: 30 }, (_, index) => ({
      title: `Boss ${index + 1}: the one with the needle and the long title`,
      body: 'Dodge the needle, strike twice, dash through, heal only while she stays in the far corner. '.repeat(4),
    })),
  });
}

interface Region {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Pixel statistics of regions of a screenshot, decoded in the page itself:
 * the share of pixels with green or blue in them (text drawn in pure red has
 * none; a colour emoji ignores the text colour) and the mean luminance.
 */
async function pixels(page: Page, png: Buffer, regions?: Region[]): Promise<{ notRed: number; luminance: number }[]> {
  return page.evaluate(
    async ([base64, wanted]) => {
      // Decoded here rather than fetched: the page's content policy allows no data: fetches.
      const bytes = Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d')!;
      context.drawImage(bitmap, 0, 0);
      return (wanted ?? [{ x: 0, y: 0, width: bitmap.width, height: bitmap.height }]).map((region) => {
        const { data } = context.getImageData(region.x, region.y, region.width, region.height);
        let notRed = 0;
        let luminance = 0;
        for (let i = 0; i < data.length; i += 4) {
          const [r, g, b] = [data[i]!, data[i + 1]!, data[i + 2]!];
          if (Math.max(g, b) > 80) notRed += 1;
          luminance += (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
        }
        const count = data.length / 4;
        return { notRed: notRed / count, luminance: luminance / count };
      });
    },
    [png.toString('base64'), regions] as const,
  );
}

async function shoot(page: Page, name: string): Promise<void> {
  // Fonts and images settle before the picture is taken.
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  await page.screenshot({ path: join(SHOTS, `${name}.png`) });
}

async function box(locator: Locator) {
  const found = await locator.boundingBox();
  if (!found) throw new Error('not on screen');
  return found;
}

describe('what a player sees on a fresh install', () => {
  let app: RunningApp;
  let main: Page;
  let seeded: Seeded;

  beforeAll(async () => {
    mkdirSync(SHOTS, { recursive: true });
    app = await startApp();
    main = await app.mainPage();
    const window = await windowTitled(app.env, 'Tavrel');
    await run('xdotool', ['windowsize', window.id, String(MAIN_SIZE.width), String(MAIN_SIZE.height)], app.env);
    await waitFor('the main window at 1280×820', async () => {
      const size = await main.evaluate(() => [innerWidth, innerHeight]);
      return size[0] === MAIN_SIZE.width && size[1] === MAIN_SIZE.height ? true : undefined;
    });
    await main.getByRole('button', { name: 'Add a game' }).first().waitFor();
    await shoot(main, '01-first-start');
    seeded = await seedLibrary(main);
  });
  afterAll(async () => {
    await app?.stop();
  });

  it('draws every folder icon in colour', async () => {
    await main.goto(`${APP_ORIGIN}/app/?g=${seeded.gameId}&f=${seeded.folderId}`);
    await main.getByRole('button', { name: 'Settings for Folder 1', exact: true }).click();
    const choices = main.locator('.ws-icon-choice');
    await choices.first().waitFor();
    await shoot(main, '02-folder-drawer');
    // Text drawn in pure red on black: a glyph of a text font, or the empty
    // box of a missing one, stays red; a colour emoji keeps its colours.
    await main.addStyleTag({
      content:
        '.ws-icon-choice { color: #f00 !important; background: #000 !important; border-color: #000 !important; }',
    });
    const grid = main.locator('.ws-icon-grid');
    const origin = await box(grid);
    const regions = await choices.evaluateAll(
      (buttons, [x, y]) =>
        buttons.map((button) => {
          const area = button.getBoundingClientRect();
          return {
            x: Math.round(area.x - x),
            y: Math.round(area.y - y),
            width: Math.floor(area.width),
            height: Math.floor(area.height),
          };
        }),
      [origin.x, origin.y] as const,
    );
    const stats = await pixels(main, await grid.screenshot(), regions);
    const plain = FOLDER_ICONS.filter((_, index) => stats[index]!.notRed < 0.02);
    expect(plain).toEqual([]);
    await main.keyboard.press('Escape');
  });

  it('fits each note preview in the notes column and scrolls it with dark scrollbars', async () => {
    await main.goto(`${APP_ORIGIN}/app/?g=${seeded.gameId}&f=${seeded.folderId}`);
    const list = main.locator('.ws-notes .ws-scroll');
    await main.locator('.ws-note-row').first().waitFor();
    await shoot(main, '03-notes');
    const overflow = await list.evaluate((element: HTMLElement) => ({
      horizontal: element.scrollWidth - element.clientWidth,
      vertical: element.scrollHeight - element.clientHeight,
      scrollbarWidth: element.offsetWidth - element.clientWidth,
    }));
    expect(overflow.horizontal).toBeLessThanOrEqual(0);
    expect(overflow.vertical).toBeGreaterThan(0);
    const rows = await main.locator('.ws-note-row').evaluateAll((buttons) =>
      buttons.map((button) => {
        const line = button.querySelector('.ws-note-line')!.getBoundingClientRect();
        return line.right <= button.getBoundingClientRect().right + 0.5;
      }),
    );
    expect(rows.every(Boolean)).toBe(true);

    const area = await box(list);
    const strip = await main.screenshot({
      clip: {
        x: area.x + area.width - overflow.scrollbarWidth,
        y: area.y,
        width: overflow.scrollbarWidth,
        height: area.height,
      },
    });
    // The engine's own scrollbar is a grey track (mean luminance about 0.3
    // here); the theme's is a slate thumb on the column's own background.
    expect((await pixels(main, strip))[0]!.luminance).toBeLessThan(0.2);
  });

  it('shows the open note, the dialogs and the other pages', async () => {
    await main.goto(`${APP_ORIGIN}/app/?g=${seeded.gameId}&f=${seeded.folderId}&n=${seeded.noteId}`);
    await main.locator('.tavrel-prose').waitFor();
    await shoot(main, '04-open-note');
    await main.getByRole('button', { name: 'Add a game' }).first().click();
    await main.getByRole('dialog').waitFor();
    await shoot(main, '05-add-game');
    await main.keyboard.press('Escape');
    for (const [path, name] of [
      ['app/settings/', '06-settings'],
      ['app/overlay/', '07-overlay-control'],
      ['app/join/', '08-join'],
      ['auth/login/', '09-sign-in'],
    ] as const) {
      await main.goto(`${APP_ORIGIN}/${path}`);
      await main.waitForLoadState('load');
      await main.locator('#root *').first().waitFor();
      await shoot(main, name);
      const overflow = await main.evaluate(() => document.documentElement.scrollWidth - innerWidth);
      expect(overflow, name).toBeLessThanOrEqual(0);
    }
  });

  it('shows the overlay at its width of 400 px', async () => {
    const overlay = await app.overlayPage();
    await invokeValue(main, 'overlay_pin', { ...seeded, tied: false });
    await waitFor('the overlay window shown', async () =>
      (await windowTitled(app.env, 'Tavrel Overlay')).viewable ? true : undefined,
    );
    await overlay.reload();
    await overlay.locator('.tavrel-prose').waitFor();
    expect(await overlay.evaluate(() => innerWidth)).toBe(400);
    await shoot(overlay, '10-overlay');
    expect(await overlay.evaluate(() => document.documentElement.scrollWidth - innerWidth)).toBeLessThanOrEqual(0);
  });
});
