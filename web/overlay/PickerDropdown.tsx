import { useCallback, useId, useRef, useState } from 'react';
import { useDismiss } from '../workspace/frame/useDismiss';

export interface PickerEntry {
  id: string;
  label: string;
}

export interface PickerDropdownProps {
  /** Names the control for assistive technology. */
  label: string;
  value: string | null;
  entries: readonly PickerEntry[];
  /** Called only with an entry other than the current value. */
  onChoose: (id: string) => void;
}

/** A compact button that opens a list box of entries. */
export function PickerDropdown({ label, value, entries, onChoose }: PickerDropdownProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const listId = useId();
  const close = useCallback(() => setOpen(false), []);
  useDismiss(open, root, close);

  const chosen = entries.find((entry) => entry.id === value);
  const empty = entries.length === 0;
  const text = empty ? 'None' : (chosen?.label ?? 'Choose…');

  const choose = (id: string) => {
    setOpen(false);
    if (id !== value) onChoose(id);
  };

  return (
    <div className="ovl-picker" ref={root}>
      <button
        type="button"
        className="ovl-picker-button"
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        title={text}
        disabled={empty}
        onClick={() => setOpen((was) => !was)}
      >
        <span className="ovl-picker-text">{text}</span>
        <span className="ovl-picker-caret" aria-hidden="true">
          ▾
        </span>
      </button>
      {open && !empty && (
        <ul className="ovl-picker-list" role="listbox" id={listId} aria-label={label}>
          {entries.map((entry) => {
            const selected = entry.id === value;
            return (
              <li
                key={entry.id}
                role="option"
                aria-selected={selected}
                className={selected ? 'is-chosen' : undefined}
                tabIndex={0}
                onClick={() => choose(entry.id)}
                onKeyDown={(event) => {
                  if (event.key !== 'Enter' && event.key !== ' ') return;
                  event.preventDefault();
                  choose(entry.id);
                }}
              >
                <span className="ovl-picker-tick" aria-hidden="true">
                  {selected ? '✓' : ''}
                </span>
                <span className="ovl-picker-label">{entry.label}</span>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
