import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { HostStandIn } from '../../web/data/hostStandIn';
import { hostStandInScript, useSite } from './site';

// Every page path of the site from a plain static server, and the frame that
// all pages share (title bar in the desktop app's main window, context menu).
const site = useSite();

async function newPage(): Promise<Page> {
  const context = await site.newVisitor();
  return context.newPage();
}

const ACCOUNTS_OFF = 'Accounts aren’t switched on for this build yet.';

describe('page paths', () => {
  it.each([
    ['/', 'Tavrel', 'Your game notes, right over the game.'],
    ['/app/', 'Notes · Tavrel', 'Add your first game'],
    ['/app/join/', 'Join folder · Tavrel', 'Sharing isn’t available on this installation.'],
    ['/auth/login/', 'Account · Tavrel', ACCOUNTS_OFF],
    ['/auth/signup/', 'Account · Tavrel', ACCOUNTS_OFF],
    ['/auth/mfa/', 'Account · Tavrel', ACCOUNTS_OFF],
    ['/auth/reset/', 'Account · Tavrel', ACCOUNTS_OFF],
    ['/auth/callback/', 'Account · Tavrel', ACCOUNTS_OFF],
    ['/download/', 'Download · Tavrel', 'Tavrel for Windows'],
    ['/how-to/', 'How to use · Tavrel', 'How Tavrel works'],
    ['/no/such/page/', 'Page not found · Tavrel', 'Page not found'],
  ])('%s answers with its page titled "%s"', async (path, title, text) => {
    const page = await newPage();
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${site.origin}${path}`);
    await page.getByText(text, { exact: false }).first().waitFor();
    expect(await page.title()).toBe(title);
    expect(errors).toEqual([]);
  });

  it('sends the account pages back to the notes, as a guest', async () => {
    const page = await newPage();
    await page.goto(`${site.origin}/auth/login/`);
    await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
    await page.getByRole('link', { name: 'Continue as guest' }).click();
    await page.waitForURL(`${site.origin}/app/`);
    await page.getByRole('heading', { name: 'Add your first game' }).waitFor();
  });
});

/** The shell's stand-in for a window with the given label, answering the hotkey settings. */
const fakeShell = (label: string) =>
  hostStandInScript(
    (install, windowLabel) =>
      install({
        label: windowLabel,
        answers: { get_settings: () => ({ toggleHotkey: 'Ctrl+Shift+O', lockHotkey: 'Alt+L', autoShow: false }) },
      }),
    label,
  );

const windowOps = (page: Page) =>
  page.evaluate(() => (window as unknown as { hostStandIn: HostStandIn }).hostStandIn.windowOps);

describe('page frame', () => {
  it('draws the title bar in the main window, from the first paint, with working buttons', async () => {
    const page = await newPage();
    await page.addInitScript(await fakeShell('main'));
    await page.goto(`${site.origin}/app/`);
    // The class comes from the page's own inline script, before any module runs.
    expect(await page.evaluate(() => document.documentElement.classList.contains('has-titlebar'))).toBe(true);
    const bar = page.locator('.title-bar');
    await bar.waitFor();
    expect(await bar.locator('.title-bar-title').textContent()).toBe('Notes');
    expect((await bar.boundingBox())?.height).toBe(32);
    // Content starts below the bar.
    const content = await page.getByRole('heading', { name: 'Add your first game' }).boundingBox();
    expect(content!.y).toBeGreaterThanOrEqual(32);

    await page.getByRole('button', { name: 'Minimize' }).click();
    await page.getByRole('button', { name: 'Maximize' }).click();
    // The shell resizes the window; the bar asks again and offers to restore.
    await page.setViewportSize({ width: 1300, height: 820 });
    await page.getByRole('button', { name: 'Restore' }).waitFor();
    await page.getByRole('button', { name: 'Close' }).click();
    await page.getByTestId('title-bar-drag').dispatchEvent('mousedown', { button: 0, detail: 1 });
    await expect.poll(() => windowOps(page)).toEqual(['minimize', 'toggleMaximize', 'close', 'startDragging']);

    await page.evaluate(() => {
      document.title = 'Valorant — Raid prep · Tavrel';
    });
    await expect.poll(() => bar.locator('.title-bar-title').textContent()).toBe('Valorant');
  });

  it.each([
    ['an ordinary browser', null],
    ['the overlay window', 'overlay'],
  ])('draws no title bar in %s', async (_name, label) => {
    const page = await newPage();
    if (label) await page.addInitScript(await fakeShell(label));
    await page.goto(`${site.origin}/app/`);
    await page.getByRole('heading', { name: 'Add your first game' }).waitFor();
    expect(await page.locator('.title-bar').count()).toBe(0);
    expect(await page.evaluate(() => document.documentElement.classList.contains('has-titlebar'))).toBe(false);
  });

  it('keeps the context menu only in text fields and editable content', async () => {
    const page = await newPage();
    await page.goto(`${site.origin}/app/?add=1`);
    await page.getByLabel('Search games').waitFor();
    const prevented = (selector: string) =>
      page
        .locator(selector)
        .first()
        .evaluate((element) => {
          const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
          element.dispatchEvent(event);
          return event.defaultPrevented;
        });
    expect(await prevented('h2')).toBe(true);
    expect(await prevented('input')).toBe(false);
    await page.evaluate(() => {
      const editable = document.createElement('div');
      editable.contentEditable = 'true';
      editable.id = 'editable';
      editable.innerHTML = '<b>text</b>';
      document.body.append(editable);
    });
    expect(await prevented('#editable b')).toBe(false);
  });

  it('shows the host hotkeys in the folder drawer inside the desktop app', async () => {
    const page = await newPage();
    await page.addInitScript(await fakeShell('main'));
    await page.goto(`${site.origin}/app/?add=1`);
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Search games').fill('Valorant');
    await dialog.getByRole('button').filter({ hasText: 'Valorant' }).first().click();
    await page.getByRole('button', { name: 'New folder' }).click();
    await page.getByRole('button', { name: 'Create' }).click();
    await page.getByRole('button', { name: 'Settings for New folder' }).click();
    await page.getByRole('tab', { name: 'Overlay' }).click();
    const box = page.getByRole('tabpanel');
    await box.getByText('Ctrl+Shift+O').waitFor();
    expect(await box.textContent()).toContain(
      'Ctrl+Shift+O shows or hides it. Alt+L locks it, so clicks pass through to the game. Size, position and opacity are remembered for Valorant.',
    );
    const pin = box.getByRole('link', { name: 'Pin a note in the Overlay tab' });
    expect(await pin.getAttribute('href')).toMatch(/^\/app\/overlay\/\?g=[0-9a-f-]+$/);
    await box.getByText('Borderless Windowed').waitFor();
  });
});
