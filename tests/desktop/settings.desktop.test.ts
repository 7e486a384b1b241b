import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core-140';
import { APP_ORIGIN, invokeValue, startApp, type RunningApp } from './harness/app';
import { run, waitFor } from './harness/processes';
import { DEFAULT_SETTINGS } from './harness/settings';
import { windowTitled } from './harness/x11';

// The settings page on the real app: hotkeys recorded from real key presses,
// a refused pair that leaves the stored settings alone, and a saved pair
// whose new toggle hotkey works at once.

interface OverlayStatus {
  visible: boolean;
}

describe('the settings page', () => {
  let app: RunningApp;
  let main: Page;
  let desktop: Locator;

  const settings = () => invokeValue<typeof DEFAULT_SETTINGS>(main, 'get_settings');
  const recorder = (label: string) => desktop.getByRole('group', { name: label }).getByRole('button');
  const save = () => desktop.getByRole('button', { name: /^Saved?$/ });

  /** Clicks the recorder, then presses the keys on the X server with the main window focused. */
  async function record(label: string, keys: string): Promise<void> {
    const button = recorder(label);
    await button.click();
    await waitFor('recording', async () => ((await button.textContent()) === 'Press keys…' ? true : undefined));
    // Real key events go to the focused window; events sent to a window are ignored by most toolkits.
    await run('xdotool', ['windowactivate', '--sync', mainWindowId], app.env);
    await run('xdotool', ['key', '--clearmodifiers', keys], app.env);
    await waitFor(`${keys} recorded`, async () => ((await button.textContent()) !== 'Press keys…' ? true : undefined));
  }

  let mainWindowId = '';

  beforeAll(async () => {
    app = await startApp();
    main = await app.mainPage();
    await main.goto(`${APP_ORIGIN}/app/settings/`);
    desktop = main.getByRole('region', { name: 'Desktop app' });
    await desktop.waitFor();
    const window = await waitFor('the main window', async () => {
      const found = await windowTitled(app.env, 'Tavrel');
      return found.viewable ? found : undefined;
    });
    mainWindowId = window.id;
    await run('xdotool', ['windowactivate', '--sync', mainWindowId], app.env);
  });
  afterAll(async () => {
    await app?.stop();
  });

  it('records Ctrl+Alt+N from the keyboard', async () => {
    expect(await recorder('Show / hide overlay').textContent()).toBe('Alt+N');
    await record('Show / hide overlay', 'ctrl+alt+n');
    expect(await recorder('Show / hide overlay').textContent()).toBe('Ctrl+Alt+N');
    expect(await save().isDisabled()).toBe(false);
  });

  it('refuses two equal hotkeys and keeps the stored settings', async () => {
    await record('Lock / unlock overlay', 'ctrl+alt+n');
    expect(await recorder('Lock / unlock overlay').textContent()).toBe('Ctrl+Alt+N');
    await save().click();
    const error = desktop.getByRole('alert');
    await error.waitFor();
    expect(await error.textContent()).toBe('The two hotkeys must be different.');
    expect(await settings()).toEqual(DEFAULT_SETTINGS);
    expect(await save().isDisabled()).toBe(false);
  });

  it('stores a valid pair, and the new hotkey toggles the overlay', async () => {
    await record('Lock / unlock overlay', 'ctrl+alt+l');
    await save().click();
    await desktop.getByRole('button', { name: 'Saved' }).waitFor();
    expect(await desktop.getByRole('alert').count()).toBe(0);
    expect(await settings()).toEqual({ ...DEFAULT_SETTINGS, toggleHotkey: 'Ctrl+Alt+N', lockHotkey: 'Ctrl+Alt+L' });

    const visible = async () => (await invokeValue<OverlayStatus>(main, 'overlay_status')).visible;
    expect(await visible()).toBe(false);
    await run('xdotool', ['key', '--clearmodifiers', 'ctrl+alt+n'], app.env);
    await waitFor('the overlay shown by Ctrl+Alt+N', async () => ((await visible()) ? true : undefined));
    await run('xdotool', ['key', '--clearmodifiers', 'ctrl+alt+n'], app.env);
    await waitFor('the overlay hidden by Ctrl+Alt+N', async () => ((await visible()) ? undefined : true));
  });
});
