import { useEffect, type ReactNode } from 'react';
import { TitleBar } from './TitleBar';
import { allowsContextMenu, hasTitleBar } from './windowFrame';
import './frame.css';

interface PageFrameProps {
  /** The document title, e.g. "Notes · Tavrel". */
  title: string;
  children: ReactNode;
}

/**
 * What every page of the web client shares: the document title, no browser
 * context menu outside text fields, and in the desktop app's main window the
 * custom title bar.
 */
export function PageFrame({ title, children }: PageFrameProps) {
  useEffect(() => {
    document.title = title;
  }, [title]);

  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => {
      if (!allowsContextMenu(event.target)) event.preventDefault();
    };
    document.addEventListener('contextmenu', onContextMenu);
    return () => document.removeEventListener('contextmenu', onContextMenu);
  }, []);

  return (
    <>
      {hasTitleBar() ? <TitleBar /> : null}
      {children}
    </>
  );
}
