// The hotkey texts the overlay control page shows.
import { useHostSettings } from '../../data/hostHooks';
import type { Settings } from '../../data/host';

export const FALLBACK_HOTKEYS = { toggleHotkey: 'Alt+N', lockHotkey: 'Alt+L' } as const;

/** The two hotkey texts, read once; the defaults stand until the answer. */
export function useHotkeyTexts(): Pick<Settings, 'toggleHotkey' | 'lockHotkey'> {
  const settings = useHostSettings();
  return settings ? { toggleHotkey: settings.toggleHotkey, lockHotkey: settings.lockHotkey } : FALLBACK_HOTKEYS;
}
