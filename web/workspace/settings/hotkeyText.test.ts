import { describe, expect, it } from 'vitest';
import { recordHotkey, type KeyPress } from './hotkeyText';

function press(key: string, code: string, mods: Partial<KeyPress> = {}): KeyPress {
  return { key, code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods };
}

describe('recordHotkey', () => {
  it.each([
    [press('n', 'KeyN', { ctrlKey: true, altKey: true }), 'Ctrl+Alt+N'],
    [press('@', 'Digit2', { shiftKey: true }), 'Shift+2'],
    [press('ñ', 'KeyN', { altKey: true }), 'Alt+N'],
    [press(' ', 'Space', { ctrlKey: true }), 'Ctrl+Space'],
    [press('ArrowUp', 'ArrowUp', { altKey: true }), 'Alt+Up'],
    [press('F8', 'F8', { shiftKey: true, metaKey: true }), 'Shift+Super+F8'],
    [press('Enter', 'Enter', { ctrlKey: true, shiftKey: true }), 'Ctrl+Shift+Enter'],
    [press('/', 'Slash', { ctrlKey: true }), 'Ctrl+/'],
    [press('1', 'Numpad1', { altKey: true }), 'Alt+1'],
  ])('%o → %s', (keyPress, expected) => {
    expect(recordHotkey(keyPress)).toEqual({ text: expected });
  });

  it.each([
    ['a key without modifiers', press('n', 'KeyN')],
    ['a modifier alone', press('Control', 'ControlLeft', { ctrlKey: true })],
    ['Meta alone', press('Meta', 'MetaLeft', { metaKey: true })],
  ])('ignores %s', (_name, keyPress) => {
    expect(recordHotkey(keyPress)).toBeNull();
  });

  it('cancels on Escape', () => {
    expect(recordHotkey(press('Escape', 'Escape', { ctrlKey: true }))).toBe('cancel');
  });
});
