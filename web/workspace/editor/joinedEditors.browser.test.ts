import { resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openPageSite, type PageSite } from '../../../tests/browser/harness';

const PAGE_DIR = resolve(import.meta.dirname, '../../../tests/browser/pages/editor-joined');

// Two users' editors on one note in one page, their documents and presence sets joined in memory.
let site: PageSite;
let page: Page;

beforeAll(async () => {
  site = await openPageSite(PAGE_DIR);
}, 180_000);
afterAll(async () => {
  await site?.close();
});

async function openBench(): Promise<void> {
  page = await site.browser.context.newPage();
  await page.goto(`${site.origin}/`);
  await page.locator('[data-side=ann] .tavrel-prose').waitFor();
}

const prose = (side: 'ann' | 'bo') => page.locator(`[data-side=${side}] .tavrel-prose`);

describe('joined editors', () => {
  it('shows a typing remote user as a labelled caret and in the typing line, never oneself', async () => {
    await openBench();
    await prose('ann').click();
    await page.keyboard.type('Hello');
    const caret = page.locator('[data-side=bo] .tavrel-caret');
    await caret.waitFor();
    expect(await caret.locator('.tavrel-caret-label').textContent()).toBe('Ann');
    expect(await caret.evaluate((el) => getComputedStyle(el).borderLeft)).toContain('2px solid rgb(244, 114, 182)');
    expect(await page.locator('[data-side=bo] .tavrel-typing').textContent()).toBe('Ann is typing…');
    expect(await page.locator('[data-side=ann] .tavrel-caret').count()).toBe(0);
    expect(await page.locator('[data-side=ann] .tavrel-typing').textContent()).toBe('');
    // Typing ends after a quiet spell; with no selection the caret goes too.
    await caret.waitFor({ state: 'detached', timeout: 10_000 });
    expect(await page.locator('[data-side=bo] .tavrel-typing').textContent()).toBe('');
  });

  it('draws a remote selection in the user colour with alpha', async () => {
    await prose('bo').click();
    await page.keyboard.press('End');
    await page.keyboard.press('Shift+Home');
    const selection = page.locator('[data-side=ann] .tavrel-remote-selection');
    await selection.first().waitFor();
    // "#38bdf8" with "33" appended as alpha (0x33 / 255 = 0.2).
    expect(await selection.first().evaluate((el) => getComputedStyle(el).backgroundColor)).toBe(
      'rgba(56, 189, 248, 0.2)',
    );
  });

  it('writes a slider value on release only and refuses a Min above Max', async () => {
    await page.evaluate(() => window.benchEditors[0].chain().focus('end').insertSlider({ label: 'Stamina' }).run());
    const annSlider = page.locator('[data-side=ann] [data-slider]');
    const boValue = page.locator('[data-side=bo] .tavrel-slider-value');
    await boValue.waitFor();
    await annSlider.locator('input[type=range]').focus();
    await page.keyboard.down('ArrowRight');
    expect(await annSlider.locator('.tavrel-slider-value').textContent()).toBe('1 %');
    expect(await boValue.textContent()).toBe('0 %');
    await page.keyboard.up('ArrowRight');
    await expect.poll(() => boValue.textContent()).toBe('1 %');

    await annSlider.getByRole('button', { name: 'Range' }).click();
    await annSlider.getByLabel('Min', { exact: true }).fill('150');
    await annSlider.getByLabel('Min', { exact: true }).blur();
    expect(await annSlider.getByLabel('Min', { exact: true }).inputValue()).toBe('0');
    await annSlider.getByLabel('Max', { exact: true }).fill('0.5');
    await expect.poll(() => boValue.textContent()).toBe('0.5 %');
  });

  it('undoes only the local user change', async () => {
    // A click within half a second and a few pixels of the one before is a
    // double click, which selects the word under it (and Enter would replace
    // it): these clicks land at the start of the line, away from the centre
    // where the tests before clicked.
    const clickFirstLine = (side: 'ann' | 'bo') =>
      prose(side)
        .locator('p')
        .first()
        .click({ position: { x: 1, y: 5 } });
    // Ann's edits less than half a second apart make one undo step. Her
    // step is closed before and after this line, so that her undo takes
    // back exactly the line, whatever the tests before did just now.
    const endAnnUndoStep = () =>
      page.evaluate(() => {
        const { state } = window.benchEditors[0];
        const undo = state.plugins.find((plugin) => (plugin as unknown as { key: string }).key === 'y-undo$');
        (undo?.getState(state) as { undoManager: { stopCapturing(): void } }).undoManager.stopCapturing();
      });
    await endAnnUndoStep();
    await clickFirstLine('ann');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('from ann');
    await endAnnUndoStep();
    await clickFirstLine('bo');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('from bo');
    await expect.poll(() => prose('ann').textContent()).toContain('from bo');
    await clickFirstLine('ann');
    await page.keyboard.press('Control+z');
    await expect.poll(() => prose('bo').textContent()).not.toContain('from ann');
    expect(await prose('ann').textContent()).toContain('from bo');
    expect(await prose('ann').textContent()).toContain('Hello');
    await page.close();
  });
});
