import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import { APP_ORIGIN, invokeValue, startApp, type RunningApp } from './harness/app';
import { run, waitFor } from './harness/processes';
import { cacheReady, seedGuestNote, type Seeded } from './harness/workspace';
import { windowTitled } from './harness/x11';

// The overlay page in the real app: it shows the pinned note from the local
// cache, passes edits to the main window's editor of the same note without
// any network, locks from its menu and unlocks with the lock hotkey, and
// remembers the background opacity per game.

interface SavedOverlayState {
  opacity: number;
}

const editorText = (page: Page) => page.locator('.ProseMirror').first().textContent();
/** The note column of the main window's workspace. */
const mainEditor = (page: Page) => page.getByRole('region', { name: 'Note column' });
const titleOf = (page: Page) => page.getByRole('textbox', { name: 'Note title' });

describe('the overlay page in the desktop app', () => {
  let app: RunningApp;
  let main: Page;
  let overlay: Page;
  let note: Seeded;

  beforeAll(async () => {
    app = await startApp();
    main = await app.mainPage();
    overlay = await app.overlayPage();
    await waitFor('the overlay page to open the local cache', () => cacheReady(overlay));
    note = await seedGuestNote(main, { game: 'Hollow Knight', folder: 'Bosses', note: 'Hornet' });
    // Rows written outside the cache's own connection show after a reload.
    await overlay.reload();
  });
  afterAll(async () => {
    await app?.stop();
  });

  it('shows the pinned note in the overlay window', async () => {
    await invokeValue(main, 'overlay_pin', { ...note, tied: false });
    await waitFor('the overlay window shown', async () =>
      (await windowTitled(app.env, 'Tavrel Overlay')).viewable ? true : undefined,
    );
    await waitFor('the pinned note', async () =>
      (await titleOf(overlay).inputValue()) === 'Hornet' ? true : undefined,
    );
    expect(await overlay.evaluate(() => document.documentElement.classList.contains('overlay-window'))).toBe(true);
    expect(await overlay.locator('.ovl-game-name, .ovl-picker-button').first().textContent()).toContain(
      'Hollow Knight',
    );
  });

  it("passes what is typed in the overlay to the main window's editor of the note", async () => {
    // The main window's workspace with the same note open.
    await main.goto(`${APP_ORIGIN}/app/?g=${note.gameId}&f=${note.folderId}&n=${note.noteId}`);
    await mainEditor(main).locator('.ProseMirror[contenteditable="true"]').waitFor();
    const requests: string[] = [];
    const record = (request: { url(): string }) => {
      if (!request.url().startsWith(APP_ORIGIN)) requests.push(request.url());
    };
    main.on('request', record);
    overlay.on('request', record);

    const words = 'Dodge the needle then strike';
    await overlay.locator('.ProseMirror').click();
    await overlay.keyboard.type(words);
    const typedAt = Date.now();
    await waitFor('the words in the main window', async () =>
      (await mainEditor(main).locator('.ProseMirror').textContent())?.includes(words) ? true : undefined,
    );
    console.info(`tavrel: overlay edit reached the main window after ${Date.now() - typedAt} ms`);
    expect(await editorText(overlay)).toContain(words);
    expect(requests).toEqual([]);
    main.off('request', record);
    overlay.off('request', record);
  });

  it('locks from its menu and unlocks with the lock hotkey', async () => {
    await overlay.getByRole('button', { name: 'Overlay menu' }).click();
    await overlay.getByRole('menuitem', { name: /^Lock \(clicks go to the game\)/ }).click();
    await overlay.locator('.ovl-locked-label').waitFor();
    expect(await overlay.locator('.ovl-locked-label').textContent()).toBe('Alt+L to unlock');
    expect(await overlay.locator('.ovl-header').count()).toBe(0);
    expect(await invokeValue<{ locked: boolean }>(main, 'overlay_status')).toMatchObject({ locked: true });

    await run('xdotool', ['key', '--clearmodifiers', 'alt+l'], app.env);
    await overlay.locator('.ovl-header').waitFor();
    expect(await overlay.locator('.ovl-locked-label').count()).toBe(0);
    expect(await invokeValue<{ locked: boolean }>(main, 'overlay_status')).toMatchObject({ locked: false });
  });

  it('remembers the background opacity for the game across a reload', async () => {
    await overlay.getByRole('button', { name: 'Overlay menu' }).click();
    await overlay.getByRole('slider', { name: 'Background opacity' }).fill('45');
    await waitFor('the opacity stored for the game', async () => {
      const saved = await invokeValue<SavedOverlayState | null>(main, 'get_overlay_state', { gameId: note.gameId });
      return saved?.opacity === 0.45 ? true : undefined;
    });
    await overlay.reload();
    // The engine may report rgba() or color(): the alpha is the last number either way.
    await waitFor('the panel drawn at 45 %', async () => {
      const colour = await overlay.locator('.ovl-frame').evaluate((frame) => getComputedStyle(frame).backgroundColor);
      return Math.abs(Number(/([\d.]+)\)$/.exec(colour)?.[1]) - 0.45) < 0.005 ? true : undefined;
    });
    await overlay.getByRole('button', { name: 'Overlay menu' }).click();
    expect(await overlay.getByRole('slider', { name: 'Background opacity' }).inputValue()).toBe('45');
    expect(await overlay.getByRole('menu').textContent()).toContain('Background45%');
  });
});
