import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import { invoke, startApp, type HostInternals, type RunningApp } from './harness/app';
import { invokeWithKey, windowActionWithKey } from './harness/channel';
import { startStandInGame } from './harness/game';
import { run, waitFor } from './harness/processes';
import { DEFAULT_SETTINGS } from './harness/settings';
import {
  activeWindow,
  activeWindowsUntil,
  describeDepth,
  describeWindow,
  netWmState,
  trayIcon,
  windowTitled,
  workArea,
  type X11Window,
} from './harness/x11';

function internalsOf(page: Page) {
  return page.evaluate(() => {
    const internals = (window as unknown as { __TAVREL_INTERNALS__?: HostInternals }).__TAVREL_INTERNALS__;
    return internals ? { label: internals.label, size: [innerWidth, innerHeight] } : null;
  });
}

describe('the desktop app', () => {
  let app: RunningApp;
  let main: Page;
  let overlay: Page;

  beforeAll(async () => {
    app = await startApp();
    main = await app.mainPage();
    overlay = await app.overlayPage();
    console.info(`tavrel: start to first page ${app.startToFirstPageMs} ms`);
  });
  afterAll(async () => {
    await app?.stop();
  });

  it('opens the main window centred, 1280 × 820, focused, with the notes workspace', async () => {
    const window = await waitFor('a viewable main window', async () => {
      const found = await windowTitled(app.env, 'Tavrel');
      return found.viewable ? found : undefined;
    });
    expect([window.width, window.height]).toEqual([1280, 820]);
    const area = await workArea(app.env);
    expect(Math.abs(window.x + window.width / 2 - (area.x + area.width / 2))).toBeLessThanOrEqual(1);
    expect(Math.abs(window.y + window.height / 2 - (area.y + area.height / 2))).toBeLessThanOrEqual(1);
    expect(await internalsOf(main)).toEqual({ label: 'main', size: [1280, 820] });
    expect(await waitFor('focus', async () => ((await activeWindow(app.env)) === window.id ? true : undefined)));
  });

  it('keeps the overlay window hidden at 40,80, 400 × 560, with the overlay page', async () => {
    // Its native window is made with its page, a moment after the main window shows.
    const window = await waitFor('the overlay window', () => windowTitled(app.env, 'Tavrel Overlay'));
    expect(window).toMatchObject({ viewable: false, x: 40, y: 80, width: 400, height: 560 });
    expect(await internalsOf(overlay)).toMatchObject({ label: 'overlay' });
  });

  it('gives no internals to frames inside a page, of its own origin or none', async () => {
    const framesHaveInternals = await main.evaluate(async () => {
      const load = (setUp: (frame: HTMLIFrameElement) => void) =>
        new Promise<HTMLIFrameElement>((resolve) => {
          const frame = document.createElement('iframe');
          frame.addEventListener('load', () => resolve(frame), { once: true });
          setUp(frame);
          document.body.append(frame);
        });
      const frames = [
        await load((frame) => (frame.src = '/404.html')),
        await load((frame) => (frame.srcdoc = '<p>inside</p>')),
      ];
      const seen = frames.map((frame) => ({
        loaded: (frame.contentDocument?.body?.textContent ?? '').length > 0,
        internals: frame.contentWindow !== null && '__TAVREL_INTERNALS__' in frame.contentWindow,
      }));
      frames.forEach((frame) => frame.remove());
      return seen;
    });
    expect(framesHaveInternals).toEqual([
      { loaded: true, internals: false },
      { loaded: true, internals: false },
    ]);
  });

  it('answers commands from both pages', async () => {
    for (const page of [main, overlay]) {
      expect(await invoke(page, 'get_settings')).toEqual({ ok: true, value: DEFAULT_SETTINGS });
    }
    const games = [{ id: 'g-1', name: 'Hollow Knight', processes: ['hollow_knight.exe'] }];
    expect(await invoke(main, 'sync_games', { games })).toEqual({ ok: true, value: null });
    expect(await invoke(overlay, 'set_binding', { gameId: 'g-1', process: 'hk.exe' })).toEqual({
      ok: true,
      value: null,
    });
    const bindings = await invoke(main, 'get_bindings');
    expect(bindings.ok && JSON.stringify(bindings.value)).toContain('hk.exe');
  });

  it('rejects an unknown command and arguments of the wrong shape with text', async () => {
    const unknown = await invoke(main, 'format_disk');
    expect(unknown.ok).toBe(false);
    const missing = await invoke(main, 'set_binding', { process: 'x.exe' });
    expect(missing).toMatchObject({ ok: false });
    expect(!missing.ok && missing.error).toContain('gameId');
  });

  it('refuses a call with a wrong key before any command runs', async () => {
    const reply = await invokeWithKey(main, 'not-the-key', 'set_binding', { gameId: 'g-1', process: 'forged.exe' });
    expect(reply).toMatchObject({ ok: false });
    const bindings = await invoke(main, 'get_bindings');
    expect(JSON.stringify(bindings)).not.toContain('forged.exe');
    // Window operations ask for the key too: a forged close leaves the window shown.
    expect(await windowActionWithKey(main, 'not-the-key', 'close')).toMatchObject({ ok: false });
    expect(await windowActionWithKey(main, 'not-the-key', 'is_maximized')).toMatchObject({ ok: false });
    expect((await windowTitled(app.env, 'Tavrel')).viewable).toBe(true);
  });

  it('keeps pages on the application origin, handing clicked links to the system browser', async () => {
    const requests: string[] = [];
    const foreign = createServer((request, response) => {
      requests.push(request.url ?? '');
      response.end('<p>a foreign page</p>');
    });
    await new Promise<void>((resolve) => foreign.listen(0, '127.0.0.1', resolve));
    try {
      const base = `http://127.0.0.1:${(foreign.address() as AddressInfo).port}`;
      await main.evaluate((url) => {
        location.href = url;
      }, `${base}/by-script`);
      // The link is decided after the script's navigation: once the system
      // browser has it, both navigations have been refused.
      await main.evaluate((url) => {
        const link = document.createElement('a');
        link.href = url;
        document.body.append(link);
        link.click();
        link.remove();
      }, `${base}/by-link`);
      await waitFor('the link handed to the system browser', async () =>
        app.user.openedLinks().includes(`${base}/by-link`) ? true : undefined,
      );
      expect(requests).toEqual([]);
      expect(main.url()).toBe('tavrel://app/app/');
      expect(await internalsOf(main)).toMatchObject({ label: 'main' });
    } finally {
      foreign.close();
    }
  });

  it('lets pages write to the clipboard but not read it', async () => {
    const outcome = await main.evaluate(async () => {
      await navigator.clipboard.writeText('copied by the page');
      return navigator.clipboard.readText().then(
        () => 'read',
        (error: Error) => `${error.name}: ${error.message}`,
      );
    });
    expect(outcome).toBe('NotAllowedError: Read permission denied.');
  });

  it('refuses eval, scripts added at run time and images from foreign hosts; runs its own inline script', async () => {
    // The page's own inline script (allowed by its hash) marks the main window.
    expect(await main.evaluate(() => document.documentElement.classList.contains('has-titlebar'))).toBe(true);
    // In a task of the page's own: code run through the debugging protocol may use eval.
    await main.evaluate(() =>
      setTimeout(() => {
        const seen = { refused: [] as string[], evalResult: 'ran' };
        (window as unknown as { policyProbe: typeof seen }).policyProbe = seen;
        document.addEventListener('securitypolicyviolation', (event) =>
          seen.refused.push(`${event.effectiveDirective} ${event.blockedURI}`),
        );
        try {
          eval('1 + 1');
        } catch (error) {
          seen.evalResult = (error as Error).name;
        }
        const script = document.createElement('script');
        script.textContent = 'document.body.dataset.injected = "yes"';
        document.head.append(script);
        const image = new Image();
        image.src = 'https://images.example.com/cover.png';
        document.body.append(image);
      }, 0),
    );
    const outcome = await waitFor('three refusals', async () => {
      const seen = await main.evaluate(() => {
        const probe = (window as unknown as { policyProbe?: { refused: string[]; evalResult: string } }).policyProbe;
        return (
          probe && { ...probe, refused: [...probe.refused].sort(), injectedRan: 'injected' in document.body.dataset }
        );
      });
      if (!seen || seen.refused.length < 3) throw new Error(`so far: ${JSON.stringify(seen)}`);
      return seen;
    });
    expect(outcome).toEqual({
      refused: ['img-src https://images.example.com/cover.png', 'script-src eval', 'script-src-elem inline'],
      evalResult: 'EvalError',
      injectedRan: false,
    });
  });

  it('shares IndexedDB, localStorage and BroadcastChannel between the windows', async () => {
    const heard = overlay.evaluate(
      () =>
        new Promise<string>((resolve) => {
          const channel = new BroadcastChannel('tavrel-e2e');
          channel.onmessage = (event) => resolve(String(event.data));
        }),
    );
    await main.evaluate(async () => {
      localStorage.setItem('tavrel.e2e', 'from main');
      await new Promise<void>((resolve, reject) => {
        const open = indexedDB.open('tavrel-e2e', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('notes');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const write = open.result.transaction('notes', 'readwrite');
          write.objectStore('notes').put('written in main', 'n-1');
          write.oncomplete = () => {
            open.result.close();
            resolve();
          };
        };
      });
    });
    await new Promise((resolve) => setTimeout(resolve, 200));
    await main.evaluate(() => new BroadcastChannel('tavrel-e2e').postMessage('hello overlay'));
    expect(await heard).toBe('hello overlay');
    const seen = await overlay.evaluate(async () => {
      const stored = localStorage.getItem('tavrel.e2e');
      const note = await new Promise<unknown>((resolve, reject) => {
        const open = indexedDB.open('tavrel-e2e', 1);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const read = open.result.transaction('notes').objectStore('notes').get('n-1');
          read.onsuccess = () => resolve(read.result);
        };
      });
      return { stored, note };
    });
    expect(seen).toEqual({ stored: 'from main', note: 'written in main' });
  });

  it('sends host events to both pages', async () => {
    const listenOnce = (page: Page) =>
      page.evaluate(
        () =>
          new Promise<unknown>((resolve) => {
            const internals = (window as unknown as { __TAVREL_INTERNALS__: HostInternals }).__TAVREL_INTERNALS__;
            // The watcher may announce other changes first; wait for this one.
            void internals.listen('overlay-status', (payload) => {
              if ((payload as { visible?: boolean }).visible === true) resolve(payload);
            });
          }),
      );
    const heard = [listenOnce(main), listenOnce(overlay)];
    // Give both subscriptions their round trip before the event goes out.
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(await invoke(main, 'overlay_set_visible', { visible: true })).toEqual({ ok: true, value: null });
    for (const payload of await Promise.all(heard)) {
      expect(payload).toMatchObject({ visible: true, locked: false, running: [] });
    }
  });

  it('shows the overlay translucent, on top, out of the taskbar and without taking focus', async () => {
    const mainWindow = await windowTitled(app.env, 'Tavrel');
    // A window to hand the focus to on purpose once the overlay is shown.
    const witness = await startStandInGame(app.env, 'focus-witness', 'Focus Witness', { width: 200, height: 150 });
    try {
      await waitFor('the witness window mapped', async () =>
        (await describeWindow(app.env, witness.windowId)).viewable ? true : undefined,
      );
      for (const round of [1, 2]) {
        await run('xdotool', ['windowactivate', '--sync', mainWindow.id], app.env);
        let shown: X11Window | undefined;
        const active = await activeWindowsUntil(
          app.env,
          async () => {
            await invoke(main, 'overlay_set_visible', { visible: true });
            shown = await waitFor(`the overlay shown (${round})`, async () => {
              const window = await windowTitled(app.env, 'Tavrel Overlay');
              return window.viewable ? window : undefined;
            });
          },
          witness.windowId,
        );
        expect(active).toEqual([mainWindow.id]);
        const states = await netWmState(app.env, shown!.id);
        expect(states).toEqual(expect.arrayContaining(['_NET_WM_STATE_SKIP_TASKBAR', '_NET_WM_STATE_ABOVE']));
        expect(await describeDepth(app.env, shown!.id)).toBe(32);
        await invoke(main, 'overlay_set_visible', { visible: false });
        await waitFor('the overlay hidden', async () =>
          (await windowTitled(app.env, 'Tavrel Overlay')).viewable ? undefined : true,
        );
      }
    } finally {
      await witness.stop();
    }
    await run('xdotool', ['windowactivate', '--sync', mainWindow.id], app.env);
  });

  it('turns a pressed hotkey into the overlay toggle', async () => {
    const overlayShown = async (shown: boolean) =>
      waitFor(`the overlay ${shown ? 'shown' : 'hidden'} by the hotkey`, async () =>
        (await windowTitled(app.env, 'Tavrel Overlay')).viewable === shown ? true : undefined,
      );
    await run('xdotool', ['key', '--clearmodifiers', 'alt+n'], app.env);
    await overlayShown(true);
    await run('xdotool', ['key', '--clearmodifiers', 'alt+n'], app.env);
    await overlayShown(false);
  });

  it('opens the hidden main window from a left click on the tray icon', async () => {
    const window = await windowTitled(app.env, 'Tavrel');
    await main.evaluate(() =>
      (window as unknown as { __TAVREL_INTERNALS__: HostInternals }).__TAVREL_INTERNALS__.close(),
    );
    await waitFor('the main window hidden', async () =>
      (await describeWindow(app.env, window.id)).viewable ? undefined : true,
    );
    const icon = await waitFor('the tray icon', () => trayIcon(app.env));
    await run('xdotool', ['mousemove', '--sync', String(icon.x + 4), String(icon.y + 4), 'click', '1'], app.env);
    await waitFor('the main window back', async () =>
      (await describeWindow(app.env, window.id)).viewable ? true : undefined,
    );
  });

  it('hides the main window on close; a second start exits 0 and brings it back', async () => {
    const before = await windowTitled(app.env, 'Tavrel');
    await main.evaluate(() =>
      (window as unknown as { __TAVREL_INTERNALS__: HostInternals }).__TAVREL_INTERNALS__.close(),
    );
    await waitFor('the main window hidden', async () =>
      (await describeWindow(app.env, before.id)).viewable ? undefined : true,
    );
    expect(app.process.child.exitCode).toBeNull();
    const second = await app.startAgain();
    expect(second.code).toBe(0);
    const back = await waitFor('the main window back', async () => {
      const window = await describeWindow(app.env, before.id);
      return window.viewable ? window : undefined;
    });
    expect([back.x, back.y, back.width, back.height]).toEqual([before.x, before.y, before.width, before.height]);
    expect(await waitFor('focus', async () => ((await activeWindow(app.env)) === before.id ? true : undefined)));
  });
});
