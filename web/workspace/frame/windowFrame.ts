import { currentWindowLabel } from '../../data/host';

/** Only the desktop app's main window is frameless and draws its own title bar. */
export function hasTitleBar(): boolean {
  return currentWindowLabel() === 'main';
}

/**
 * Gives the root element the "has-titlebar" class in the main window. The
 * pages' inline script does this before the first paint; page entries call it
 * again before rendering, for pages without that script.
 */
export function markTitleBarWindow(root: HTMLElement = document.documentElement): void {
  if (hasTitleBar()) root.classList.add('has-titlebar');
}

/** The browser's own context menu is kept only where text is typed. */
export function allowsContextMenu(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.closest('input, textarea')) return true;
  return target instanceof HTMLElement && target.isContentEditable === true;
}
