import { useEffect, useState, type MouseEvent } from 'react';
import { hostBridge } from '../../data/host';
import { titleBarTitle } from './titleBarTitle';

/** The document title, following later changes of the <title> element. */
function useDocumentTitle(): string {
  const [title, setTitle] = useState(() => document.title);
  useEffect(() => {
    const update = () => setTitle(document.title);
    const observer = new MutationObserver(update);
    observer.observe(document.head, { subtree: true, childList: true, characterData: true });
    update();
    return () => observer.disconnect();
  }, []);
  return title;
}

/** Whether the window is maximised, asked again after every resize. */
function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let active = true;
    const check = () => {
      hostBridge.isMaximized().then(
        (value) => {
          if (active) setMaximized(value === true);
        },
        () => {},
      );
    };
    check();
    window.addEventListener('resize', check);
    return () => {
      active = false;
      window.removeEventListener('resize', check);
    };
  }, []);
  return maximized;
}

const ignore = () => {};

function Glyph({ path }: { path: string }) {
  return (
    <svg viewBox="0 0 10 10" width="10" height="10" aria-hidden="true">
      <path d={path} fill="none" stroke="currentColor" strokeWidth="1" />
    </svg>
  );
}

/** The main window's title bar: a drag region with the page title and the three window buttons. */
export function TitleBar() {
  const title = titleBarTitle(useDocumentTitle());
  const maximized = useMaximized();

  const startDrag = (event: MouseEvent) => {
    if (event.button !== 0 || event.detail > 1) return;
    hostBridge.startDragging().catch(ignore);
  };

  return (
    <div className="title-bar">
      <div
        className="title-bar-drag"
        data-testid="title-bar-drag"
        onMouseDown={startDrag}
        onDoubleClick={() => hostBridge.toggleMaximize().catch(ignore)}
      >
        <span className="title-bar-title">{title}</span>
      </div>
      <div className="title-bar-buttons">
        <button
          type="button"
          className="title-bar-button"
          aria-label="Minimize"
          title="Minimize"
          onClick={() => hostBridge.minimize().catch(ignore)}
        >
          <Glyph path="M0 5.5h10" />
        </button>
        <button
          type="button"
          className="title-bar-button"
          aria-label={maximized ? 'Restore' : 'Maximize'}
          title={maximized ? 'Restore' : 'Maximize'}
          onClick={() => hostBridge.toggleMaximize().catch(ignore)}
        >
          <Glyph path={maximized ? 'M2.5 .5h7v7M.5 2.5h7v7h-7z' : 'M.5 .5h9v9h-9z'} />
        </button>
        <button
          type="button"
          className="title-bar-button title-bar-close"
          aria-label="Close"
          title="Close"
          onClick={() => hostBridge.close().catch(ignore)}
        >
          <Glyph path="M0 0l10 10M10 0 0 10" />
        </button>
      </div>
    </div>
  );
}
