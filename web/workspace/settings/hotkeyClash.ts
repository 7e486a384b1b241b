// Warnings for the hands-free hotkeys before they are saved: a combination
// already used by another hotkey of the app, or one the operating system
// keeps for itself. The host checks the first kind again when saving.
import { HANDS_FREE_ACTIONS, type HandsFreeAction, type Settings } from '../../data/host';

export const HANDS_FREE_LABELS: Record<HandsFreeAction, string> = {
  scrollDown: 'Scroll down',
  scrollUp: 'Scroll up',
  tickNext: 'Tick next item',
  untickLast: 'Untick last item',
  counterUp: 'Raise counter',
  counterDown: 'Lower counter',
  nextNote: 'Next note',
  previousNote: 'Previous note',
};

const MODIFIERS: Record<string, string> = {
  alt: 'alt',
  option: 'alt',
  ctrl: 'ctrl',
  control: 'ctrl',
  cmdorctrl: 'ctrl',
  cmdorcontrol: 'ctrl',
  commandorctrl: 'ctrl',
  commandorcontrol: 'ctrl',
  shift: 'shift',
  super: 'super',
  cmd: 'super',
  command: 'super',
};
const MODIFIER_ORDER = ['ctrl', 'alt', 'shift', 'super'];

const KEY_ALIASES: Record<string, string> = {
  up: 'arrowup',
  down: 'arrowdown',
  left: 'arrowleft',
  right: 'arrowright',
  esc: 'escape',
  pausebreak: 'pause',
};

function mainKey(piece: string): string {
  const named = /^(?:key([a-z])|digit([0-9]))$/.exec(piece);
  if (named) return named[1] ?? named[2];
  return KEY_ALIASES[piece] ?? piece.replace(/^num(?!pad|lock)/, 'numpad');
}

/** One text per combination ("Control + up" and "Ctrl+ArrowUp" give the same); null for none. */
export function comboKey(text: string): string | null {
  if (!text.trim()) return null;
  const pieces = text.split('+').map((piece) => piece.trim().toLowerCase());
  const key = pieces.pop()!;
  const modifiers = new Set(pieces.map((piece) => MODIFIERS[piece] ?? piece));
  return [...MODIFIER_ORDER.filter((name) => modifiers.has(name)), mainKey(key)].join('+');
}

/** Combinations Windows or the usual Linux desktops take before any program sees them. */
const RESERVED = new Set(
  [
    'Alt+Tab',
    'Alt+Shift+Tab',
    'Alt+F4',
    'Alt+Escape',
    'Alt+Space',
    'Ctrl+Escape',
    'Ctrl+Alt+Delete',
    'Ctrl+Shift+Escape',
    'Ctrl+Alt+Backspace',
    'Ctrl+Alt+Tab',
    'Super+Tab',
    'Super+Space',
    'Super+L',
    'Super+D',
    'Super+E',
    'Super+R',
    'Super+Up',
    'Super+Down',
    'Super+Left',
    'Super+Right',
    ...Array.from({ length: 12 }, (_, index) => `Ctrl+Alt+F${index + 1}`),
  ].map((text) => comboKey(text)),
);

/** Why the action's hotkey may not work as wanted, or null. */
export function clashWarning(settings: Settings, action: HandsFreeAction): string | null {
  const key = comboKey(settings.handsFree?.[action] ?? '');
  if (!key) return null;
  if (key === comboKey(settings.toggleHotkey)) return 'Already the show / hide hotkey';
  if (key === comboKey(settings.lockHotkey)) return 'Already the lock hotkey';
  const other = HANDS_FREE_ACTIONS.find(
    (candidate) => candidate !== action && comboKey(settings.handsFree?.[candidate] ?? '') === key,
  );
  if (other) return `Already used for “${HANDS_FREE_LABELS[other]}”`;
  if (RESERVED.has(key)) return 'Reserved by the system: games and the app never see it';
  return null;
}
