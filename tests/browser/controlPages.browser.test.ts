import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { HostStandIn } from '../../web/data/hostStandIn';
import { hostStandInScript, useSite } from './site';

// The overlay control and settings pages as the static site serves them: in
// an ordinary browser, and with a stand-in for the desktop app's internals.
const site = useSite();

/** The shell's stand-in answering like a fresh desktop app with nothing running; kept on window.hostStandIn. */
const freshApp = () =>
  hostStandInScript((install) => {
    let settings = { toggleHotkey: 'Alt+N', lockHotkey: 'Alt+L', autoShow: false };
    const answers: Record<string, (args: Record<string, unknown>) => unknown> = {
      overlay_status: () => ({
        visible: false,
        locked: false,
        gameId: null,
        detected: null,
        running: [],
        pin: null,
        exclusiveFullscreen: false,
      }),
      get_settings: () => settings,
      set_settings: (args) => (settings = args.settings as typeof settings),
    };
    return install({ answers });
  }, null);

const standInCalls = (page: Page) =>
  page.evaluate(() => (window as unknown as { hostStandIn: HostStandIn }).hostStandIn.calls);

async function open(path: string, options: { inHost?: boolean } = {}): Promise<{ page: Page; errors: string[] }> {
  const context = await site.newVisitor();
  if (options.inHost) await context.addInitScript(await freshApp());
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${site.origin}${path}`);
  return { page, errors };
}

describe('the overlay control page', () => {
  it('in a browser asks for the desktop app, with the rail on "Overlay"', async () => {
    const { page, errors } = await open('/app/overlay/');
    await page.getByRole('heading', { name: 'The overlay needs the desktop app' }).waitFor();
    expect(await page.title()).toBe('Overlay · Tavrel');
    expect(await page.getByRole('link', { name: 'Get the desktop app' }).getAttribute('href')).toBe('/download/');
    const rail = page.getByRole('navigation', { name: 'Games' });
    expect(await rail.getByRole('link', { name: 'Overlay' }).getAttribute('aria-current')).toBe('page');
    expect(await page.getByText('Pin to a running game').count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it('inside the app shows the overlay controls and pushes the game list', async () => {
    const { page, errors } = await open('/app/overlay/', { inHost: true });
    await page.getByRole('heading', { name: 'Pin to a running game' }).waitFor();
    await page.getByText('No game running.').waitFor();
    expect(await page.getByText('The overlay needs the desktop app').count()).toBe(0);
    await page.waitForFunction(() =>
      (window as unknown as { hostStandIn: HostStandIn }).hostStandIn.calls.some(
        (call) => call.command === 'sync_games',
      ),
    );
    expect(errors).toEqual([]);
  });
});

describe('the settings page', () => {
  it('in a browser has no desktop section, and shows the guest account and local data', async () => {
    const { page, errors } = await open('/app/settings/');
    await page.getByRole('heading', { name: 'Settings' }).waitFor();
    expect(await page.title()).toBe('Settings · Tavrel');
    await page
      .getByText('0 notes in 0 folders are stored in this browser. Clearing your browser data deletes them.')
      .waitFor();
    await page.getByText('Accounts aren’t configured for this build yet.').waitFor();
    expect(await page.getByRole('region', { name: 'Desktop app' }).count()).toBe(0);
    expect(await page.getByRole('link', { name: 'Back to notes' }).getAttribute('href')).toBe('/app/');
    expect(
      await page
        .getByRole('navigation', { name: 'Games' })
        .getByRole('link', { name: 'Overlay' })
        .getAttribute('aria-current'),
    ).toBeNull();
    expect(errors).toEqual([]);
  });

  it('inside the app records a hotkey from real key presses and saves it', async () => {
    const { page, errors } = await open('/app/settings/', { inHost: true });
    const desktop = page.getByRole('region', { name: 'Desktop app' });
    const toggle = desktop.getByRole('group', { name: 'Show / hide overlay' }).getByRole('button');
    await toggle.click();
    expect(await toggle.textContent()).toBe('Press keys…');
    await page.keyboard.press('KeyQ');
    expect(await toggle.textContent()).toBe('Press keys…');
    await page.keyboard.press('Control+Alt+KeyN');
    expect(await toggle.textContent()).toBe('Ctrl+Alt+N');
    await page.keyboard.press('Shift+Digit2');
    expect(await toggle.textContent()).toBe('Ctrl+Alt+N');
    await desktop.getByRole('button', { name: 'Save' }).click();
    await desktop.getByRole('button', { name: 'Saved' }).waitFor();
    const saved = (await standInCalls(page)).filter((call) => call.command === 'set_settings');
    expect(saved).toEqual([
      {
        command: 'set_settings',
        args: { settings: { toggleHotkey: 'Ctrl+Alt+N', lockHotkey: 'Alt+L', autoShow: false } },
      },
    ]);
    expect(errors).toEqual([]);
  });
});
