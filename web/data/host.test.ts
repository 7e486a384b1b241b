import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  NOT_IN_HOST,
  currentWindowLabel,
  hostBridge,
  inHost,
  isOverlayWindow,
  listenHost,
  type OverlayStatus,
  type Pin,
} from './host';
import { createHostStandIn, type HostStandIn, type StandInAnswer } from './hostStandIn';

function installHost(label: string, answers: Record<string, StandInAnswer> = {}): HostStandIn {
  const host = createHostStandIn({ label, answers });
  vi.stubGlobal('window', { __TAVREL_INTERNALS__: host.internals });
  return host;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

const PIN: Pin = { gameId: 'g', folderId: 'f', noteId: 'n', tied: false };

// Every wrapper method, the command it sends and exactly the arguments object.
const COMMANDS: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
  ['listProcesses', () => hostBridge.listProcesses(), 'list_processes', {}],
  [
    'syncGames',
    () => hostBridge.syncGames([{ id: 'g', name: 'G', processes: ['g.exe'] }]),
    'sync_games',
    { games: [{ id: 'g', name: 'G', processes: ['g.exe'] }] },
  ],
  [
    'syncDetectLists',
    () => hostBridge.syncDetectLists([{ slug: 's', name: 'S', processes: [] }], []),
    'sync_detect_lists',
    { catalog: [{ slug: 's', name: 'S', processes: [] }], twitch: [] },
  ],
  ['getBindings', () => hostBridge.getBindings(), 'get_bindings', {}],
  ['setBinding', () => hostBridge.setBinding('g', 'game.exe'), 'set_binding', { gameId: 'g', process: 'game.exe' }],
  ['setBinding null', () => hostBridge.setBinding('g', null), 'set_binding', { gameId: 'g', process: null }],
  ['getOverlayState', () => hostBridge.getOverlayState('g'), 'get_overlay_state', { gameId: 'g' }],
  [
    'saveOverlaySelection',
    () => hostBridge.saveOverlaySelection('g', 'f', null),
    'save_overlay_selection',
    { gameId: 'g', folderId: 'f', noteId: null },
  ],
  [
    'saveOverlayOpacity',
    () => hostBridge.saveOverlayOpacity('g', 0.5),
    'save_overlay_opacity',
    { gameId: 'g', opacity: 0.5 },
  ],
  ['overlayStatus', () => hostBridge.overlayStatus(), 'overlay_status', {}],
  ['setOverlayVisible', () => hostBridge.setOverlayVisible(true), 'overlay_set_visible', { visible: true }],
  ['setOverlayLocked', () => hostBridge.setOverlayLocked(false), 'overlay_set_locked', { locked: false }],
  ['selectOverlayGame', () => hostBridge.selectOverlayGame(null), 'overlay_select_game', { gameId: null }],
  [
    'pinOverlay',
    () => hostBridge.pinOverlay({ ...PIN, extra: 1 } as Pin),
    'overlay_pin',
    { gameId: 'g', folderId: 'f', noteId: 'n', tied: false },
  ],
  ['closeOverlay', () => hostBridge.closeOverlay(), 'overlay_close', {}],
  [
    'moveGameData',
    () => hostBridge.moveGameData('old', 'new'),
    'move_game_data',
    { fromGameId: 'old', toGameId: 'new' },
  ],
  ['updatePending', () => hostBridge.updatePending(), 'update_pending', {}],
  ['installUpdate', () => hostBridge.installUpdate(), 'update_install', {}],
  ['openMain', () => hostBridge.openMain(), 'open_main', {}],
  ['getSettings', () => hostBridge.getSettings(), 'get_settings', {}],
  [
    'setSettings',
    () => hostBridge.setSettings({ toggleHotkey: 'Alt+N', lockHotkey: 'Alt+L', autoShow: true }),
    'set_settings',
    { settings: { toggleHotkey: 'Alt+N', lockHotkey: 'Alt+L', autoShow: true } },
  ],
];

// The wrapper methods that act on the page's own window rather than call a command.
const WINDOW_OPERATIONS = ['startDragging', 'startResize', 'minimize', 'toggleMaximize', 'close', 'isMaximized'];

// Prints the host's registered commands with their argument names as JSON;
// ctest passes its path, a plain run finds it in the default build folder.
const HOST_COMMANDS =
  process.env.TAVREL_HOST_COMMANDS ?? resolve(import.meta.dirname, '../../build/tests/tavrel_host_commands');

describe('outside the host', () => {
  it('has no host, no window label and rejects every call', async () => {
    expect(inHost()).toBe(false);
    expect(currentWindowLabel()).toBeNull();
    expect(isOverlayWindow()).toBe(false);
    for (const [, send] of COMMANDS) await expect(send()).rejects.toBe(NOT_IN_HOST);
    await expect(hostBridge.startDragging()).rejects.toBe(NOT_IN_HOST);
  });

  it('listens to nothing', async () => {
    const unlisten = await listenHost('overlay-status', () => {});
    expect(() => unlisten()).not.toThrow();
  });
});

describe('inside the host', () => {
  it('knows its window', () => {
    installHost('main');
    expect(inHost()).toBe(true);
    expect(currentWindowLabel()).toBe('main');
    expect(isOverlayWindow()).toBe(false);
    installHost('overlay');
    expect(isOverlayWindow()).toBe(true);
  });

  it.each(COMMANDS)('%s sends exactly its arguments object', async (_, send, command, args) => {
    const host = installHost('main');
    await send();
    expect(host.calls).toEqual([{ command, args }]);
    expect(Object.keys(host.calls[0].args)).toEqual(Object.keys(args));
  });

  it('covers every command of the wrapper', () => {
    const methods = Object.keys(hostBridge).filter((method) => !WINDOW_OPERATIONS.includes(method));
    expect(new Set(COMMANDS.map(([label]) => label.split(' ')[0]))).toEqual(new Set(methods));
  });

  it('passes results through and rejects with the host text as is', async () => {
    const settings = { toggleHotkey: 'Alt+N', lockHotkey: 'Alt+L', autoShow: false };
    installHost('main', {
      get_settings: () => settings,
      set_settings: () => {
        throw 'The two hotkeys must be different.';
      },
    });
    await expect(hostBridge.getSettings()).resolves.toEqual(settings);
    await expect(hostBridge.setSettings(settings)).rejects.toBe('The two hotkeys must be different.');
  });

  it('runs the window operations on the page own window', async () => {
    const host = installHost('overlay');
    await hostBridge.startDragging();
    await hostBridge.startResize();
    await hostBridge.minimize();
    await hostBridge.toggleMaximize();
    await hostBridge.close();
    expect(host.windowOps).toEqual(['startDragging', 'startResize', 'minimize', 'toggleMaximize', 'close']);
    await expect(hostBridge.isMaximized()).resolves.toBe(true);
  });

  it('delivers each event until unsubscribed', async () => {
    const host = installHost('overlay');
    const seen: OverlayStatus[] = [];
    const unlisten = await listenHost('overlay-status', (status) => seen.push(status));
    const status: OverlayStatus = {
      visible: true,
      locked: false,
      gameId: 'g',
      detected: null,
      running: [],
      pin: PIN,
      exclusiveFullscreen: false,
    };
    host.emit('overlay-status', status);
    host.emit('update-ready', '0.2.2');
    host.emit('overlay-status', status);
    unlisten();
    host.emit('overlay-status', status);
    expect(seen).toEqual([status, status]);
  });
});

describe('against the host', () => {
  it('sends exactly the command names and argument names the host registers', async () => {
    expect(existsSync(HOST_COMMANDS), `${HOST_COMMANDS} is missing: build the host first (scripts/build.sh)`).toBe(
      true,
    );
    const registered = JSON.parse(execFileSync(HOST_COMMANDS, { encoding: 'utf8' })) as Record<string, string[]>;
    const host = installHost('main');
    for (const [, send] of COMMANDS) await send();
    const sent = Object.fromEntries(host.calls.map(({ command, args }) => [command, Object.keys(args).sort()]));
    const expected = Object.fromEntries(
      Object.entries(registered).map(([command, args]) => [command, [...args].sort()]),
    );
    expect(sent).toEqual(expected);
  });
});
