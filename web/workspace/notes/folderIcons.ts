/** The icons a folder can wear, eight to a row in the drawer. */
export const FOLDER_ICONS = [
  '📁',
  '⚔️',
  '🛡️',
  '🗺️',
  '🏰',
  '🧪',
  '💎',
  '🎯',
  '🔥',
  '🧭',
  '📜',
  '🏆',
  '🐉',
  '⚙️',
  '🌲',
  '🚀',
  '💀',
  '🎒',
  '🍖',
  '🔫',
  '🧱',
  '⛏️',
  '🧠',
  '⭐',
] as const;

export const DEFAULT_FOLDER_ICON = '📁';

export function folderIcon(icon: string | null | undefined): string {
  return icon || DEFAULT_FOLDER_ICON;
}
