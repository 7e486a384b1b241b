import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import { startApp, type RunningApp } from './harness/app';
import { run, waitFor } from './harness/processes';
import { addCustomGame } from './harness/workspace';
import { windowTitled, type X11Window } from './harness/x11';

// A note exported in the real app: the page offers a file, the shell asks
// where to save it with a dialog, and only the chosen path is written.
describe('exporting from the desktop app', () => {
  let app: RunningApp;
  let main: Page;

  beforeAll(async () => {
    app = await startApp();
    main = await app.mainPage();
    await addCustomGame(main, 'Hollow Trek');
    await main.getByRole('button', { name: 'New folder' }).click();
    await main.getByLabel('Folder name').fill('Routes');
    await main.getByRole('button', { name: 'Create' }).click();
    await main.getByRole('button', { name: 'New note' }).first().click();
    await main.getByLabel('Note title').fill('Boss route');
    await main.getByRole('button', { name: 'Export note as Markdown' }).waitFor();
  });
  afterAll(async () => {
    await app?.stop();
  });

  const saveDialog = () =>
    waitFor('the save dialog', async () => {
      const found = await windowTitled(app.env, 'Save a copy').catch(() => undefined);
      return found?.viewable ? found : undefined;
    });

  /**
   * Presses a button from a task of the page's own: the save dialog runs its
   * own event loop inside the engine's task, and a click sent from here would
   * wait for its answer until the dialog closes.
   */
  const pressSoon = (label: string) =>
    main.evaluate((name) => {
      const button = document.querySelector<HTMLButtonElement>(`button[aria-label="${name}"]`)!;
      setTimeout(() => button.click(), 0);
    }, label);

  /** Types into the focused field of the dialog, replacing what it proposes. */
  const answer = async (dialog: X11Window, keys: string[]) => {
    await run('xdotool', ['windowactivate', '--sync', dialog.id], app.env).catch(() => undefined);
    for (const key of keys)
      await run('xdotool', key.startsWith('key:') ? ['key', key.slice(4)] : ['type', '--delay', '5', key], app.env);
  };

  it('writes the note where the save dialog says, under the name it proposed', async () => {
    // The stored title first: the export reads the cache.
    await waitFor('the title stored', async () =>
      (await main.locator('.ws-note-row .ws-note-title').textContent()) === 'Boss route' ? true : undefined,
    );
    await pressSoon('Export note as Markdown');
    const dialog = await saveDialog();
    const target = join(app.user.root, 'home', 'exported.md');
    await answer(dialog, ['key:ctrl+a', target, 'key:Return']);
    const text = await waitFor('the file written', async () =>
      existsSync(target) ? readFileSync(target, 'utf8') || undefined : undefined,
    );
    expect(text).toBe('# Boss route\n');
  });

  it('writes nothing when the dialog is cancelled', async () => {
    await pressSoon('Export folder as .zip');
    const dialog = await saveDialog();
    await answer(dialog, ['key:Escape']);
    await waitFor('the dialog gone', async () =>
      (await windowTitled(app.env, 'Save a copy').catch(() => undefined))?.viewable ? undefined : true,
    );
    expect(existsSync(join(app.user.root, 'home', 'Routes.zip'))).toBe(false);
    expect(existsSync(join(app.user.root, 'home', 'Downloads', 'Routes.zip'))).toBe(false);
  });
});
