import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { openPageSite, type PageSite } from './harness';

const PAGE_DIR = resolve(import.meta.dirname, 'pages', 'updateButton');
const LABEL = 'Install update 0.3.0 and restart';

let site: PageSite;

async function openPage(query = ''): Promise<Page> {
  const page = await site.browser.context.newPage();
  await page.goto(`${site.origin}/${query}`);
  await page.waitForFunction(() => window.fakeHost !== undefined);
  return page;
}

const calls = (page: Page) => page.evaluate(() => window.fakeHost.calls);
const tooltip = (page: Page) => page.getByRole('tooltip').textContent();

beforeAll(async () => {
  site = await openPageSite(PAGE_DIR);
}, 120_000);

afterAll(async () => {
  await site?.close();
});

describe('UpdateButton', () => {
  it('shows a waiting update found on mount, green and rounded with its icon and tooltip', async () => {
    const page = await openPage('?pending=0.3.0');
    const button = page.getByRole('button', { name: LABEL });
    await button.waitFor();
    expect(await calls(page)).toEqual(['update_pending']);
    expect(await tooltip(page)).toBe('Update to 0.3.0: restart Tavrel');
    const look = await button.evaluate((element) => {
      const style = getComputedStyle(element);
      return { background: style.backgroundColor, radius: parseFloat(style.borderTopLeftRadius) };
    });
    expect(look.background).toBe('rgb(74, 222, 128)');
    expect(look.radius).toBeGreaterThan(0);
    expect(await button.locator('svg path').count()).toBe(1);

    await button.hover();
    const [buttonBox, tipBox] = await Promise.all([button.boundingBox(), page.getByRole('tooltip').boundingBox()]);
    expect(tipBox!.x).toBeGreaterThanOrEqual(buttonBox!.x + buttonBox!.width);
    // The tooltip fades in: wait for the end of its transition.
    await expect.poll(() => page.getByRole('tooltip').evaluate((tip) => getComputedStyle(tip).opacity)).toBe('1');
  });

  it('renders nothing until "update-ready" names a version', async () => {
    const page = await openPage();
    await page.waitForFunction(() => window.fakeHost.calls.length === 1);
    expect(await page.getByRole('button').count()).toBe(0);

    await page.evaluate(() => window.fakeHost.emit('update-ready', '0.3.0'));
    await page.getByRole('button', { name: LABEL }).waitFor();
  });

  it('installs once while the call runs and returns to normal when it fails', async () => {
    const page = await openPage('?pending=0.3.0');
    const button = page.getByRole('button', { name: LABEL });
    await button.waitFor();

    await button.dblclick();
    await page.getByRole('tooltip').filter({ hasText: 'Installing…' }).waitFor();
    expect(await button.isDisabled()).toBe(true);
    expect(await button.evaluate((element) => element.parentElement!.classList.contains('installing'))).toBe(true);
    await button.click({ force: true });
    expect((await calls(page)).filter((command) => command === 'update_install')).toHaveLength(1);

    await page.evaluate(() => window.fakeHost.failInstall('The update is not a Linux AppImage'));
    await page.waitForFunction(() => !document.querySelector('button')!.disabled);
    expect(await tooltip(page)).toBe('Update to 0.3.0: restart Tavrel');
    expect(await page.locator('body').textContent()).not.toContain('AppImage');

    await button.click();
    expect((await calls(page)).filter((command) => command === 'update_install')).toHaveLength(2);
  });

  it('stays away in an ordinary browser', async () => {
    const page = await openPage('?outside&pending=0.3.0');
    await page.waitForFunction(() => document.getElementById('root')!.childElementCount === 1);
    expect(await page.getByRole('button').count()).toBe(0);
    expect(await calls(page)).toEqual([]);
  });
});
