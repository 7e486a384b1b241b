import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN, invokeValue } from './harness/app';
import {
  COUNTER,
  HOTKEYS,
  ITEMS,
  mainEditor,
  startHandsFreeScene,
  type HandsFreeScene,
} from './harness/handsFreeScene';
import { waitFor } from './harness/processes';
import { activeWindow } from './harness/x11';

// The hands-free hotkeys in the real app: with the overlay locked over the
// focused stand-in game, presses tick the next item, raise the counter and
// scroll the note; the main window's editor shows the edits and the game keeps
// the focus. With the overlay hidden the same keys go to the game instead.

/** The game saw this key press (its own output). */
const gameGotKey = (scene: HandsFreeScene, keysym: string) =>
  new RegExp(`^key ${keysym} `, 'm').test(scene.game.process.output());

describe('hands-free hotkeys', () => {
  let scene: HandsFreeScene;
  const checked = () => mainEditor(scene.main).locator('.ProseMirror li[data-checked="true"]');
  /** The ticked items' texts, without their checkboxes' labels. */
  const checkedTexts = () => checked().locator(':scope > div').allTextContents();
  // The line shows for about a second: the page keeps every one it showed.
  const shownLines = () => scene.overlay.evaluate(() => (window as unknown as { shownLines: string[] }).shownLines);
  const waitForFeedback = (text: string) =>
    waitFor(`the feedback “${text}”`, async () => ((await shownLines()).includes(text) ? true : undefined));

  beforeAll(async () => {
    scene = await startHandsFreeScene();
    await scene.overlay.evaluate(() => {
      const lines: string[] = [];
      (window as unknown as { shownLines: string[] }).shownLines = lines;
      new MutationObserver(() => {
        const line = document.querySelector('[data-testid="hands-free-feedback"]')?.textContent;
        if (line && lines.at(-1) !== line) lines.push(line);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });
    });
  });
  afterAll(async () => {
    await scene?.stop();
  });

  it('ticks the first unticked item from a locked overlay while the game keeps the focus', async () => {
    await scene.press(HOTKEYS.tickNext.xdotool);
    await waitFor('the tick in the main window', async () => ((await checked().count()) === 1 ? true : undefined));
    expect(await checkedTexts()).toEqual([ITEMS[0]]);
    await waitForFeedback(`✓ ${ITEMS[0]}`);
    expect(await scene.overlay.locator('.ovl-locked-label').count()).toBe(1);
    expect(await activeWindow(scene.app.env)).toBe(scene.game.windowId);
    expect(gameGotKey(scene, '1')).toBe(false);

    await scene.press(HOTKEYS.tickNext.xdotool);
    await waitFor('the second tick', async () => ((await checked().count()) === 2 ? true : undefined));
    expect(await checkedTexts()).toEqual([ITEMS[0], ITEMS[1]]);
  });

  it('raises the counter and scrolls the note', async () => {
    await scene.press(HOTKEYS.counterUp.xdotool);
    const counterValue = mainEditor(scene.main).getByTestId('counter-value');
    await waitFor('the counter in the main window', async () =>
      (await counterValue.textContent()) === `1 / ${COUNTER.target}` ? true : undefined,
    );
    await waitForFeedback(`${COUNTER.label} 1 / ${COUNTER.target}`);

    const scrollTop = () => scene.overlay.locator('.ovl-body').evaluate((body) => body.scrollTop);
    expect(await scrollTop()).toBe(0);
    await scene.press(HOTKEYS.scrollDown.xdotool);
    const height = await scene.overlay.evaluate(() => window.innerHeight);
    await waitFor('the overlay scrolled by a third', async () =>
      (await scrollTop()) >= Math.floor(height / 3) - 1 ? true : undefined,
    );
    expect(await activeWindow(scene.app.env)).toBe(scene.game.windowId);
  });

  it('leaves the keys to the game while the overlay is hidden', async () => {
    await invokeValue(scene.main, 'overlay_set_visible', { visible: false });
    await waitFor('the overlay hidden', async () =>
      (await invokeValue<{ visible: boolean }>(scene.main, 'overlay_status')).visible ? undefined : true,
    );
    // The keys are released on the GUI thread right after: wait until the game gets one.
    await waitFor('the game to get the key', async () => {
      await scene.press(HOTKEYS.tickNext.xdotool);
      return gameGotKey(scene, '1') ? true : undefined;
    });
    await scene.press(HOTKEYS.counterUp.xdotool);
    await waitFor('the game to get the second key', async () => (gameGotKey(scene, '2') ? true : undefined));
    expect(await checked().count()).toBe(2);
    expect(await mainEditor(scene.main).getByTestId('counter-value').textContent()).toBe(`1 / ${COUNTER.target}`);
  });

  it('warns in the settings when a hands-free key is the show / hide hotkey', async () => {
    const { main } = scene;
    await main.goto(`${APP_ORIGIN}/app/settings/`);
    const row = main.getByRole('group', { name: 'Tick next item' });
    await row.getByRole('button', { name: HOTKEYS.tickNext.text }).click();
    await main.keyboard.press('Alt+KeyN');
    await row.getByRole('alert').waitFor();
    expect(await row.getByRole('alert').textContent()).toBe('Already the show / hide hotkey');
    await row.getByRole('button', { name: 'Clear Tick next item' }).click();
    expect(await row.getByRole('alert').count()).toBe(0);
    expect(await row.getByRole('button', { name: 'Not set' }).count()).toBe(1);
  });
});
