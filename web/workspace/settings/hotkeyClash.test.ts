import { describe, expect, it } from 'vitest';
import type { HandsFreeHotkeys, Settings } from '../../data/host';
import { clashWarning, comboKey } from './hotkeyClash';

describe('comboKey', () => {
  it.each([
    ['Ctrl+Alt+T', 'ctrl+alt+t'],
    ['alt + control + t', 'ctrl+alt+t'],
    ['CmdOrCtrl+KeyT', 'ctrl+t'],
    ['Shift+Up', 'shift+arrowup'],
    ['Shift+ArrowUp', 'shift+arrowup'],
    ['Ctrl+Digit5', 'ctrl+5'],
    ['Alt+Num1', 'alt+numpad1'],
    ['F8', 'f8'],
    ['', null],
  ])('%s', (text, key) => {
    expect(comboKey(text)).toBe(key);
  });
});

describe('clashWarning', () => {
  const settings = (handsFree: HandsFreeHotkeys): Settings => ({
    toggleHotkey: 'Alt+N',
    lockHotkey: 'Alt+L',
    autoShow: false,
    handsFree,
  });
  it.each([
    ['none for a free combination', { tickNext: 'Ctrl+Alt+T' }, null],
    ['none when unassigned', { tickNext: '' }, null],
    ['the show / hide hotkey', { tickNext: 'alt + n' }, 'Already the show / hide hotkey'],
    ['the lock hotkey', { tickNext: 'Alt+L' }, 'Already the lock hotkey'],
    ['another action', { tickNext: 'Ctrl+Up', counterUp: 'Control+ArrowUp' }, 'Already used for “Raise counter”'],
    ['a system combination', { tickNext: 'Alt+Tab' }, 'Reserved by the system: games and the app never see it'],
    [
      'a desktop’s console switch',
      { tickNext: 'Ctrl+Alt+F2' },
      'Reserved by the system: games and the app never see it',
    ],
  ] as const)('%s', (_name, handsFree, warning) => {
    expect(clashWarning(settings(handsFree), 'tickNext')).toBe(warning);
  });

  it('reads settings without hands-free hotkeys', () => {
    expect(clashWarning({ toggleHotkey: 'Alt+N', lockHotkey: 'Alt+L', autoShow: false }, 'scrollDown')).toBeNull();
  });
});
