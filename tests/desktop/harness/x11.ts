import { run, startProcess, waitFor } from './processes';

/** What the X server says about one top-level window. */
export interface X11Window {
  id: string;
  viewable: boolean;
  x: number;
  y: number;
  width: number;
  height: number;
}

/** How many times a search cut short by a vanished window runs again. */
const SEARCH_ATTEMPTS = 5;

/** Whether a failed X client ended on the error of a window that went away while it asked. */
function windowVanished(error: unknown): boolean {
  const stderr = String((error as { stderr?: unknown }).stderr ?? '');
  return stderr.includes('BadWindow');
}

/** The ids of the windows whose WM_CLASS instance is `executable`. */
async function windowsOfClass(env: NodeJS.ProcessEnv, executable: string): Promise<string[]> {
  for (let attempt = 1; ; attempt++) {
    try {
      const out = await run('xdotool', ['search', '--classname', `^${executable}$`], env);
      return out.split('\n').filter(Boolean);
    } catch (error) {
      // xdotool exits 1 when nothing matches. It also ends on the X error of a
      // window that went away during the search (toolkits make and drop helper
      // windows while they start): that search runs again.
      if (!windowVanished(error)) return [];
      if (attempt === SEARCH_ATTEMPTS) throw error;
    }
  }
}

/**
 * The app's windows titled exactly `title`: not its tray icon or helpers. Their
 * WM_CLASS instance is the executable's name: "tavrel", or that of a test build.
 */
export async function windowsTitled(env: NodeJS.ProcessEnv, title: string, executable = 'tavrel'): Promise<string[]> {
  const titled: string[] = [];
  for (const id of await windowsOfClass(env, executable)) {
    let name: string;
    try {
      name = await run('xprop', ['-id', id, 'WM_NAME'], env);
    } catch (error) {
      if (windowVanished(error)) continue; // gone since the search
      throw error;
    }
    if (/=\s*"(.*)"\s*$/m.exec(name)?.[1] === title) titled.push(id);
  }
  return titled;
}

/** Whether `inner` lies wholly within `outer`. */
export function inside(inner: X11Window, outer: X11Window): boolean {
  return (
    inner.x >= outer.x &&
    inner.y >= outer.y &&
    inner.x + inner.width <= outer.x + outer.width &&
    inner.y + inner.height <= outer.y + outer.height
  );
}

export async function describeWindow(env: NodeJS.ProcessEnv, id: string): Promise<X11Window> {
  const out = await run('xwininfo', ['-id', id], env);
  const number = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)?.[1] ?? NaN);
  return {
    id,
    viewable: /Map State:\s+IsViewable/.test(out),
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
  };
}

/** The top-level window the pointer is in as X decides it, input shapes included: a window manager's frame where there is one. */
export async function topLevelUnderPointer(env: NodeJS.ProcessEnv): Promise<number> {
  const location = await run('xdotool', ['getmouselocation'], env);
  return Number(/window:(\d+)/.exec(location)?.[1] ?? NaN);
}

/** The window's ancestor that is a child of the root: the frame a window manager put it in, else the window itself. */
export async function topLevelOf(env: NodeJS.ProcessEnv, id: string): Promise<number> {
  for (let current = Number(id); ;) {
    const tree = await run('xwininfo', ['-tree', '-id', String(current)], env);
    const root = Number(/Root window id:\s+(0x[0-9a-f]+)/i.exec(tree)?.[1]);
    const parent = Number(/Parent window id:\s+(0x[0-9a-f]+)/i.exec(tree)?.[1]);
    if (!parent || parent === root) return current;
    current = parent;
  }
}

/** The one window titled `title` (fails when there is none or several). */
export async function windowTitled(env: NodeJS.ProcessEnv, title: string, executable = 'tavrel'): Promise<X11Window> {
  const ids = await windowsTitled(env, title, executable);
  if (ids.length !== 1) throw new Error(`expected one window titled ${title}, found ${ids.length}`);
  return describeWindow(env, ids[0]!);
}

/** Bits per pixel of the window's visual (32 for a translucent window). */
export async function describeDepth(env: NodeJS.ProcessEnv, id: string): Promise<number> {
  const out = await run('xwininfo', ['-id', id], env);
  return Number(/Depth:\s+(\d+)/.exec(out)?.[1] ?? NaN);
}

/** The atoms of the window's _NET_WM_STATE. */
export async function netWmState(env: NodeJS.ProcessEnv, id: string): Promise<string[]> {
  const out = await run('xprop', ['-id', id, '_NET_WM_STATE'], env);
  const list = /=\s*(.*)$/m.exec(out)?.[1] ?? '';
  return list
    .split(',')
    .map((atom) => atom.trim())
    .filter(Boolean);
}

/** The usable area of the screen (without panels), from _NET_WORKAREA. */
export async function workArea(
  env: NodeJS.ProcessEnv,
): Promise<{ x: number; y: number; width: number; height: number }> {
  const out = await run('xprop', ['-root', '_NET_WORKAREA'], env);
  const [x, y, width, height] = (/=\s*(.*)$/m.exec(out)?.[1] ?? '').split(',').map((v) => Number(v.trim()));
  return { x: x ?? 0, y: y ?? 0, width: width ?? 0, height: height ?? 0 };
}

/** The window that has the keyboard focus. */
export async function activeWindow(env: NodeJS.ProcessEnv): Promise<string> {
  return (await run('xdotool', ['getactivewindow'], env)).trim();
}

let focusWatches = 0;

/**
 * The windows made active, in order, from the one active now until the window
 * manager hands the focus to `witness` (which must not be active now). `act`
 * runs in between; the window manager answers requests in the order they
 * came, so once it has focused the witness it has done all `act` led it to.
 */
export async function activeWindowsUntil(
  env: NodeJS.ProcessEnv,
  act: () => Promise<void>,
  witness: string,
): Promise<string[]> {
  const mark = `_TAVREL_FOCUS_WATCH_${process.pid}_${++focusWatches}`;
  const setMark = (value: string) => run('xprop', ['-root', '-f', mark, '8s', '-set', mark, value], env);
  // The watcher follows only properties that exist when it starts.
  await setMark('made');
  const watcher = startProcess('stdbuf', ['-oL', 'xprop', '-root', '-spy', '_NET_ACTIVE_WINDOW', mark], { env });
  try {
    // Set again until seen: the watcher may not be listening yet when it starts.
    await waitFor('the focus watcher listening', async () => {
      if (watcher.output().includes(`${mark}(STRING) = "listening"`)) return true;
      await setMark('listening');
      return undefined;
    });
    await act();
    await run('xdotool', ['windowactivate', '--sync', witness], env);
    const active = () =>
      [...watcher.output().matchAll(/^_NET_ACTIVE_WINDOW\(WINDOW\): window id # (0x[0-9a-f]+)$/gm)].map((match) =>
        String(parseInt(match[1]!, 16)),
      );
    const seen = await waitFor(`the focus on ${witness}`, async () =>
      active().includes(witness) ? active() : undefined,
    );
    // Openbox says "none" for a moment at every switch.
    const made = seen.slice(0, seen.indexOf(witness)).filter((id) => id !== '0');
    return made.filter((id, index) => id !== made[index - 1]);
  } finally {
    await watcher.stop();
    await run('xprop', ['-root', '-remove', mark], env);
  }
}

/** The app's viewable windows of WM_CLASS instance "tavrel", titled or not. */
async function appWindows(env: NodeJS.ProcessEnv): Promise<X11Window[]> {
  let ids: string[];
  try {
    ids = (await run('xdotool', ['search', '--onlyvisible', '--classname', '^tavrel$'], env))
      .split('\n')
      .filter(Boolean);
  } catch {
    return []; // nothing matches
  }
  const windows = await Promise.all(ids.map((id) => describeWindow(env, id)));
  return windows.filter((window) => window.viewable);
}

/** The app's icon in the panel's tray: its only small window. */
export async function trayIcon(env: NodeJS.ProcessEnv): Promise<X11Window | undefined> {
  return (await appWindows(env)).find((window) => window.width <= 64 && window.height <= 64);
}

/** An open popup menu of the app (the tray's menu): an untitled window larger than the icon. */
export async function popupMenu(env: NodeJS.ProcessEnv): Promise<X11Window | undefined> {
  for (const window of await appWindows(env)) {
    if (window.width <= 64 || window.height <= 64) continue;
    const name = await run('xprop', ['-id', window.id, 'WM_NAME'], env);
    if (/=\s*(""\s*)?$/m.test(name)) return window; // xprop prints an empty name as nothing
  }
  return undefined;
}
