// Turns a key press into hotkey text for the settings page's recorder. The
// recorder does not validate: the host parses the text when it is saved.

export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

/** "cancel": stop recording unchanged; null: ignore and keep recording. */
export type RecorderOutcome = { text: string } | 'cancel' | null;

const MODIFIER_KEYS = new Set(['Control', 'Shift', 'Alt', 'Meta']);

const KEY_RENAMES: Record<string, string> = {
  ' ': 'Space',
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
};

function keyName(press: KeyPress): string {
  const letter = /^Key([A-Z])$/.exec(press.code);
  if (letter) return letter[1];
  const digit = /^Digit([0-9])$/.exec(press.code);
  if (digit) return digit[1];
  const name = KEY_RENAMES[press.key] ?? press.key;
  return [...name].length === 1 ? name.toUpperCase() : name;
}

export function recordHotkey(press: KeyPress): RecorderOutcome {
  if (press.key === 'Escape') return 'cancel';
  if (MODIFIER_KEYS.has(press.key)) return null;
  const modifiers = [
    press.ctrlKey && 'Ctrl',
    press.altKey && 'Alt',
    press.shiftKey && 'Shift',
    press.metaKey && 'Super',
  ].filter((name): name is string => Boolean(name));
  if (modifiers.length === 0) return null;
  return { text: [...modifiers, keyName(press)].join('+') };
}
