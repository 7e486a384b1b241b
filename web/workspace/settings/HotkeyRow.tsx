import { useId, type ReactNode } from 'react';

export interface HotkeyRowProps {
  label: string;
  hint: string | null;
  /** Shows the hint as a warning. */
  warning?: boolean;
  children: ReactNode;
}

/** A settings row naming a hotkey, with its recorder on the right. */
export function HotkeyRow({ label, hint, warning = false, children }: HotkeyRowProps) {
  const id = useId();
  return (
    <div className="settings-row" role="group" aria-labelledby={id}>
      <span className="settings-row-text">
        <span className="settings-row-label" id={id}>
          {label}
        </span>
        {hint && (
          <span
            className={warning ? 'settings-hint settings-warning' : 'settings-hint'}
            role={warning ? 'alert' : undefined}
          >
            {hint}
          </span>
        )}
      </span>
      {children}
    </div>
  );
}
