// The scene of the hands-free suite and its benchmark: a guest note with a
// checklist, a counter and enough text to scroll, pinned (tied and locked) over
// the focused stand-in game, with hands-free hotkeys chosen in the settings.
import type { Page } from 'playwright-core-140';
import { APP_ORIGIN, invokeValue, makeUserDirs, startApp, type RunningApp, type UserDirs } from './app';
import { startDesktop, type Desktop } from './display';
import { startStandInGame, type StandInGame } from './game';
import { run, waitFor } from './processes';
import { cacheReady, seedGuestNote, type Seeded } from './workspace';
import { activeWindow, windowTitled } from './x11';

export const ITEMS = ['Kill the Watcher', 'Open the shortcut', 'Rest at the bench'];
export const COUNTER = { label: 'Deaths', target: 20 };

/** The player's choices, as the settings page stores them, and the same keys for xdotool. */
export const HOTKEYS = {
  tickNext: { text: 'Ctrl+Alt+1', xdotool: 'ctrl+alt+1' },
  counterUp: { text: 'Ctrl+Alt+2', xdotool: 'ctrl+alt+2' },
  scrollDown: { text: 'Ctrl+Alt+3', xdotool: 'ctrl+alt+3' },
} as const;

export interface HandsFreeScene {
  desktop: Desktop;
  user: UserDirs;
  app: RunningApp;
  main: Page;
  overlay: Page;
  game: StandInGame;
  note: Seeded;
  /** Presses keys the way a player does: to whichever window has the focus. */
  press(keys: string): Promise<void>;
  stop(): Promise<void>;
}

/** The note column of the main window's workspace. */
export const mainEditor = (page: Page) => page.getByRole('region', { name: 'Note column' });

async function writeNoteContent(main: Page): Promise<void> {
  const filler = Array.from({ length: 40 }, (_, index) => ({
    type: 'paragraph',
    content: [{ type: 'text', text: `Route step ${index + 1}: keep left past the lever.` }],
  }));
  const item = (text: string) => ({
    type: 'taskItem',
    attrs: { checked: false },
    content: [{ type: 'paragraph', content: [{ type: 'text', text }] }],
  });
  await main.evaluate(
    ({ items, counter, filler }) => {
      const dom = document.querySelector('[aria-label="Note column"] .ProseMirror') as HTMLElement & {
        editor: { commands: { setContent(content: unknown): boolean } };
      };
      dom.editor.commands.setContent({
        type: 'doc',
        content: [
          { type: 'taskList', content: items },
          { type: 'counter', attrs: { id: 'counter-deaths', label: counter.label, target: counter.target } },
          ...filler,
        ],
      });
    },
    { items: ITEMS.map(item), counter: COUNTER, filler },
  );
}

export async function startHandsFreeScene(): Promise<HandsFreeScene> {
  const desktop = await startDesktop();
  const user = makeUserDirs();
  let app: RunningApp | undefined;
  let game: StandInGame | undefined;
  const stop = async () => {
    await game?.stop();
    await app?.stop();
    await desktop.stop();
    user.remove();
  };
  try {
    app = await startApp({ desktop, user });
    const started = app;
    const main = await app.mainPage();
    const overlay = await app.overlayPage();
    await waitFor('the overlay page to open the local cache', () => cacheReady(overlay));
    const note = await seedGuestNote(main, { game: 'Hollow Knight', folder: 'Route', note: 'Route notes' });

    // The workspace with the note open hands the game to the host and writes the note's content.
    await main.goto(`${APP_ORIGIN}/app/?g=${note.gameId}&f=${note.folderId}&n=${note.noteId}`);
    await mainEditor(main).locator('.ProseMirror[contenteditable="true"]').waitFor();
    await writeNoteContent(main);
    await waitFor('the game in the host', async () =>
      (await invokeValue<{ gameId: string }[]>(main, 'get_bindings')).some((b) => b.gameId === note.gameId)
        ? true
        : undefined,
    );
    await invokeValue(main, 'set_binding', { gameId: note.gameId, process: 'tavrel_test_game' });
    await invokeValue(main, 'set_settings', {
      settings: {
        toggleHotkey: 'Alt+N',
        lockHotkey: 'Alt+L',
        autoShow: false,
        handsFree: Object.fromEntries(Object.entries(HOTKEYS).map(([action, keys]) => [action, keys.text])),
      },
    });

    game = await startStandInGame(app.env, 'tavrel_test_game', 'Tavrel Test Game', { width: 900, height: 700 });
    const gameWindow = game.windowId;
    await waitFor('the game detected', async () => {
      const status = await invokeValue<{ detected: { gameId: string } | null }>(main, 'overlay_status');
      return status.detected?.gameId === note.gameId ? true : undefined;
    });
    await run('xdotool', ['windowactivate', '--sync', gameWindow], started.env);

    // Rows written outside the overlay page's own connection show after a reload.
    await overlay.reload();
    await invokeValue(main, 'overlay_pin', { ...note, tied: true });
    await invokeValue(main, 'overlay_set_locked', { locked: true });
    await waitFor('the overlay shown', async () =>
      (await windowTitled(started.env, 'Tavrel Overlay')).viewable ? true : undefined,
    );
    await overlay.locator('.ovl-locked-label').waitFor();
    await waitFor('the note on the overlay', async () =>
      (await overlay.locator('.ProseMirror li[data-checked]').count()) === ITEMS.length ? true : undefined,
    );
    await waitFor('the game in front', async () =>
      (await activeWindow(started.env)) === gameWindow ? true : undefined,
    );

    const env = started.env;
    return {
      desktop,
      user,
      app,
      main,
      overlay,
      game,
      note,
      press: async (keys) => void (await run('xdotool', ['key', keys], env)),
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}
