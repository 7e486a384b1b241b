import { resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openPageSite, type PageSite } from '../../../tests/browser/harness';

const PAGE_DIR = resolve(import.meta.dirname, '../../../tests/browser/pages/editor');

// NoteEditor on the guest cache in real Chromium; pages of one context share the note's store and channel.
let site: PageSite;
let noteCount = 0;

beforeAll(async () => {
  site = await openPageSite(PAGE_DIR);
}, 180_000);
afterAll(async () => {
  await site?.close();
});

interface BenchOptions {
  note?: string;
  editable?: boolean;
  seed?: string;
}

async function openNote({
  note = `note-${++noteCount}`,
  editable = true,
  seed = '',
}: BenchOptions = {}): Promise<Page> {
  const page = await site.browser.context.newPage();
  const query = new URLSearchParams({ note, editable: editable ? '1' : '0', seed });
  await page.goto(`${site.origin}/?${query}`);
  await page.locator('.tavrel-prose').waitFor();
  return page;
}

const reportedTexts = (page: Page) => page.evaluate(() => window.reportedTexts.map((entry) => entry.text));
const slashTitles = (page: Page) => page.locator('.tavrel-slash-menu .tavrel-slash-title').allTextContents();

async function insertCounter(page: Page): Promise<void> {
  await page.locator('.tavrel-prose').click();
  await page.keyboard.type('/cou');
  await page.locator('.tavrel-slash-menu').waitFor();
  await page.keyboard.press('Enter');
  await page.locator('[data-testid=counter-value]').waitFor();
}

/**
 * Waits until the edits made so far are in the note's database: a read of its
 * updates, begun now, completes only after every write begun before it.
 */
const editsStored = (page: Page, note: string) =>
  page.evaluate(
    (name) =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const read = open.result.transaction('updates', 'readonly');
          read.oncomplete = () => {
            open.result.close();
            resolve();
          };
          read.onerror = () => reject(read.error);
        };
      }),
    `tavrel-guest-y-${note}`,
  );

describe('NoteEditor', () => {
  it('labels the editor and shows the empty-note placeholder', async () => {
    const page = await openNote();
    expect(await page.locator('.tavrel-prose').getAttribute('aria-label')).toBe('Note content');
    expect(await page.locator('.tavrel-prose p').getAttribute('data-placeholder')).toBe(
      'Type / for checklists, counters, sliders, tables…',
    );
    await page.close();
  });

  it('inserts a working counter from "/cou" and reports its line feed through onText', async () => {
    const page = await openNote();
    await page.locator('.tavrel-prose').click();
    await page.keyboard.type('Kills');
    await page.keyboard.press('Enter');
    await insertCounter(page);
    expect(await page.locator('.tavrel-prose').textContent()).not.toContain('/cou');
    await page.getByRole('button', { name: 'Increase' }).click();
    expect(await page.locator('[data-testid=counter-value]').textContent()).toBe('1');
    await expect.poll(() => reportedTexts(page), { timeout: 5000 }).toContainEqual(expect.stringMatching(/^Kills\n\n/));
    await page.close();
  });

  it('undoes counter presses with Ctrl+Z one at a time, and the typing before them after', async () => {
    const page = await openNote();
    await page.locator('.tavrel-prose').click();
    await page.keyboard.type('Deaths');
    await page.keyboard.press('Enter');
    await insertCounter(page);
    const value = page.locator('[data-testid=counter-value]');
    await page.getByRole('button', { name: 'Increase' }).click();
    await page.getByRole('button', { name: 'Increase' }).click();
    await expect.poll(() => value.textContent()).toBe('2');
    await page.keyboard.press('Control+z');
    await expect.poll(() => value.textContent()).toBe('1');
    await page.locator('.tavrel-prose p').first().click();
    await page.keyboard.press('Control+z');
    await expect.poll(() => value.textContent()).toBe('0');
    expect(await page.locator('.tavrel-prose p').first().textContent()).toBe('Deaths');
    await page.keyboard.press('Control+Shift+z');
    await expect.poll(() => value.textContent()).toBe('1');
    await page.close();
  });

  it('keeps a new counter when typing goes on after it', async () => {
    const page = await openNote();
    await insertCounter(page);
    await page.keyboard.type('after');
    expect(await page.locator('.tavrel-prose [data-counter]').count()).toBe(1);
    const blocks = await page
      .locator('.tavrel-prose > *')
      .evaluateAll((elements) =>
        elements.map((element) => (element.querySelector('[data-counter]') ? 'counter' : element.textContent)),
      );
    expect(blocks).toEqual(['counter', 'after']);
    await page.close();
  });

  it('keeps keys that queue behind a busy page in the order typed on a new line', async () => {
    const page = await openNote();
    await page.locator('.tavrel-prose').click();
    await page.keyboard.type('Strength build');
    // Work that lands right after Enter (a re-render, a report) holds the page, so the next keys queue up.
    await page.evaluate(() =>
      window.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter') return;
        queueMicrotask(() => {
          const until = performance.now() + 150;
          while (performance.now() < until);
        });
      }),
    );
    await Promise.all(['Enter', ...'/co'].map((key) => page.keyboard.press(key)));
    await page.locator('.tavrel-slash-menu').waitFor();
    expect(await page.locator('.tavrel-prose p').allTextContents()).toEqual(['Strength build', '/co']);
    await page.close();
  });

  it('filters the slash menu, says when nothing matches and hides past 12 characters', async () => {
    const page = await openNote();
    await page.locator('.tavrel-prose').click();
    await page.keyboard.type('/');
    await page.locator('.tavrel-slash-menu').waitFor();
    expect(await slashTitles(page)).toHaveLength(13);
    expect(await page.locator('.tavrel-slash-group').allTextContents()).toEqual(['Widgets', 'Text', 'Blocks']);
    await page.keyboard.type('co');
    await expect.poll(() => slashTitles(page)).toEqual(['Counter', 'Code']);
    await page.keyboard.type('zzz');
    await page.getByText('No matching blocks').waitFor();
    await page.keyboard.type('abcdefgh'); // query now 13 characters
    await page.locator('.tavrel-slash-menu').waitFor({ state: 'detached' });
    await page.close();
  });

  it('counts presses from two editors of one note in two pages', async () => {
    const note = `shared-${++noteCount}`;
    const first = await openNote({ note });
    await insertCounter(first);
    const second = await openNote({ note });
    await second.locator('[data-testid=counter-value]').waitFor();
    await Promise.all([
      first.getByRole('button', { name: 'Increase' }).click(),
      second.getByRole('button', { name: 'Increase' }).click(),
    ]);
    for (const page of [first, second]) {
      await expect.poll(() => page.locator('[data-testid=counter-value]').textContent()).toBe('2');
    }
    await first.close();
    await second.close();
  });

  it('shows a reached goal, re-ticks "Count out of" to 10 and resets to 0', async () => {
    const page = await openNote();
    await insertCounter(page);
    for (let i = 0; i < 3; i++) await page.getByRole('button', { name: 'Increase' }).click();
    await page.getByRole('button', { name: 'Options' }).click();
    const countOutOf = page.getByLabel('Count out of');
    await countOutOf.check();
    await countOutOf.uncheck();
    await countOutOf.check();
    expect(await page.getByLabel('Goal').inputValue()).toBe('10');
    await page.getByLabel('Goal').fill('2');
    const value = page.locator('[data-testid=counter-value]');
    await expect.poll(() => value.textContent()).toBe('3 / 2');
    expect(await value.evaluate((el) => getComputedStyle(el).color)).toBe('rgb(74, 222, 128)');
    expect(await page.locator('.tavrel-counter .tavrel-bar-fill').evaluate((el) => el.style.width)).toBe('100%');
    await page.getByRole('button', { name: 'Reset to 0' }).click();
    await expect.poll(() => value.textContent()).toBe('0 / 2');
    expect(await page.getByRole('button', { name: 'Reset to 0' }).count()).toBe(0);
    await page.close();
  });

  it('read-only: counter buttons disabled, no options, never seeds', async () => {
    const note = `readonly-${++noteCount}`;
    const writer = await openNote({ note });
    await insertCounter(writer);
    // A page closed while its last write is still open loses that write.
    await editsStored(writer, note);
    await writer.close();
    const reader = await openNote({ note, editable: false, seed: 'cached body' });
    await reader.locator('[data-testid=counter-value]').waitFor();
    expect(await reader.getByRole('button', { name: 'Increase' }).isDisabled()).toBe(true);
    expect(await reader.getByRole('button', { name: 'Decrease' }).isDisabled()).toBe(true);
    expect(await reader.getByRole('button', { name: 'Options' }).count()).toBe(0);
    expect(await reader.locator('.tavrel-prose').textContent()).not.toContain('cached body');
    await reader.close();

    const empty = await openNote({ editable: false, seed: 'cached body' });
    await empty.waitForTimeout(300);
    expect(await empty.locator('.tavrel-prose').textContent()).toBe('');
    await empty.close();
  });

  it('seeds an empty editable note from the cached text, one paragraph per line', async () => {
    const page = await openNote({ seed: 'first\n\nthird' });
    await expect.poll(() => page.locator('.tavrel-prose p').allTextContents()).toEqual(['first', '', 'third']);
    await page.close();
  });

  it('switches editable without re-creating the editor', async () => {
    const page = await openNote();
    await page.locator('.tavrel-prose').evaluate((el) => ((el as HTMLElement & { marked?: boolean }).marked = true));
    await page.getByTestId('toggle-editable').click();
    await expect.poll(() => page.locator('.tavrel-prose').getAttribute('contenteditable')).toBe('false');
    expect(
      await page.locator('.tavrel-prose').evaluate((el) => (el as HTMLElement & { marked?: boolean }).marked),
    ).toBe(true);
    await page.close();
  });

  it('reports the text at once when the note closes with a report pending', async () => {
    const page = await openNote();
    await page.locator('.tavrel-prose').click();
    await page.keyboard.type('closing soon');
    await page.getByTestId('close-note').click();
    expect(await reportedTexts(page)).toEqual(['closing soon']);
    await page.close();
  });

  it('sorts a table by the cursor column, header kept, empty keys last', async () => {
    const page = await openNote();
    await page.locator('.tavrel-prose').click();
    await page.keyboard.type('/table');
    await page.keyboard.press('Enter');
    await page.locator('.tavrel-prose table').waitFor();
    await page.getByRole('button', { name: 'Add row below' }).click();
    await page.getByRole('button', { name: 'Add row below' }).click();
    const cells = page.locator('.tavrel-prose tr');
    const fill = async (row: number, text: string) => {
      await cells.nth(row).locator('td, th').nth(1).click();
      if (text) await page.keyboard.type(text);
    };
    await fill(0, 'Score');
    await fill(1, '10');
    await fill(2, '9');
    await fill(3, '');
    await fill(4, 'word');
    await cells.nth(2).locator('td').nth(1).click();
    const column = () => cells.evaluateAll((rows) => rows.map((row) => row.children[1]?.textContent ?? ''));
    await page.getByRole('button', { name: 'Sort column A→Z / low→high' }).click();
    expect(await column()).toEqual(['Score', '9', '10', 'word', '']);
    await page.getByRole('button', { name: 'Sort column Z→A / high→low' }).click();
    expect(await column()).toEqual(['Score', 'word', '10', '9', '']);
    await page.close();
  });
});
