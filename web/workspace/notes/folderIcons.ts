import type { FolderRecord } from '../../data/records';

/** The icons a folder can wear, eight to a row in the drawer. */
export const FOLDER_ICONS = [
  '📁', '⚔️', '🛡️', '🗺️', '🏰', '🧪', '💎', '🎯',
  '🔥', '🧭', '📜', '🏆', '🐉', '⚙️', '🌲', '🚀',
  '💀', '🎒', '🍖', '🔫', '🧱', '⛏️', '🧠', '⭐',
] as const;

export const DEFAULT_FOLDER_ICON = '📁';

export function folderIcon(icon: string | null | undefined): string {
  return icon || DEFAULT_FOLDER_ICON;
}

/** A folder shown with the people icon: someone else's, or shared with a lesser role. */
export function isSharedWithMe(folder: Pick<FolderRecord, 'role' | 'ownerId'>, userId: string | null): boolean {
  return folder.role !== 'admin' || (folder.ownerId !== null && folder.ownerId !== userId);
}
