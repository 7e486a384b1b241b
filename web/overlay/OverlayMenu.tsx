import { useCallback, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { opacityFill } from './model';
import { useDismiss } from '../workspace/frame/useDismiss';

export interface OverlayMenuProps {
  /** Panel background opacity, a fraction from 0.2 to 1. */
  opacity: number;
  onOpacity: (percent: number) => void;
  lockHotkey: string;
  toggleHotkey: string;
  /** Each action is present only when its item applies. */
  onNewNote?: () => void;
  onDetach?: () => void;
  onLock: () => void;
  onHide: () => void;
  onClose: () => void;
}

export const MIN_OPACITY_PERCENT = 20;

/** The overlay's own menu: background opacity, note and window actions. */
export function OverlayMenu(props: OverlayMenuProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useDismiss(open, root, close);

  const percent = Math.round(100 * props.opacity);
  const item = (label: ReactNode, act: () => void, className = '') => (
    <button
      type="button"
      role="menuitem"
      className={`ovl-menu-item ${className}`}
      onClick={() => {
        setOpen(false);
        act();
      }}
    >
      {label}
    </button>
  );

  return (
    <div className="ovl-menu" ref={root}>
      <button
        type="button"
        className="ovl-icon-button"
        aria-label="Overlay menu"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      >
        <MoreIcon />
      </button>
      {open && (
        <div className="ovl-menu-list" role="menu" aria-label="Overlay menu">
          <div className="ovl-menu-range">
            <div className="ovl-menu-range-head">
              <span>Background</span>
              <span className="ovl-menu-value">{percent}%</span>
            </div>
            <input
              type="range"
              className="tavrel-range"
              aria-label="Background opacity"
              min={MIN_OPACITY_PERCENT}
              max={100}
              value={percent}
              style={{ '--pct': opacityFill(props.opacity) } as CSSProperties}
              onChange={(event) => props.onOpacity(Math.max(MIN_OPACITY_PERCENT, Number(event.target.value)))}
            />
          </div>
          <div className="ovl-menu-separator" role="separator" />
          {props.onNewNote && item('New note', props.onNewNote)}
          {props.onDetach && item('Detach from game (move freely)', props.onDetach)}
          {item(
            <>
              <span>Lock (clicks go to the game)</span>
              <kbd>{props.lockHotkey}</kbd>
            </>,
            props.onLock,
          )}
          {item(
            <>
              <span>Hide</span>
              <kbd>{props.toggleHotkey}</kbd>
            </>,
            props.onHide,
          )}
          <div className="ovl-menu-separator" role="separator" />
          {item('Close overlay', props.onClose, 'is-danger')}
        </div>
      )}
    </div>
  );
}

function MoreIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" fill="currentColor">
      <circle cx="3" cy="8" r="1.5" />
      <circle cx="8" cy="8" r="1.5" />
      <circle cx="13" cy="8" r="1.5" />
    </svg>
  );
}
