import { useEffect, useState } from 'react';

/** Longest widget label kept; longer text is cut as it is typed. */
export const MAX_WIDGET_LABEL = 60;

interface WidgetLabelProps {
  label: string;
  placeholder: string;
  editable: boolean;
  onChange: (label: string) => void;
}

/** The editable title of a counter or slider. */
export function WidgetLabel({ label, placeholder, editable, onChange }: WidgetLabelProps) {
  return (
    <input
      className="tavrel-widget-label"
      value={label}
      placeholder={placeholder}
      aria-label={`${placeholder} label`}
      disabled={!editable}
      onChange={(e) => onChange(e.target.value.slice(0, MAX_WIDGET_LABEL))}
    />
  );
}

/** The "Options"/"Range" … "Done" switch; shown only while the note is editable. */
export function OptionsToggle({
  open,
  closedText,
  onToggle,
}: {
  open: boolean;
  closedText: string;
  onToggle: () => void;
}) {
  return (
    <button type="button" className="tavrel-link-button" onClick={onToggle}>
      {open ? 'Done' : closedText}
    </button>
  );
}

interface NumberFieldProps {
  label: string;
  value: number;
  min?: number;
  /** Applies the typed text when valid; refused text stays in the field until it loses focus. */
  onText: (text: string) => void;
}

/** A number field that lets the user pass through invalid text (an empty field, "1" on the way to "150"). */
export function NumberField({ label, value, min, onText }: NumberFieldProps) {
  const [text, setText] = useState(String(value));
  useEffect(() => setText(String(value)), [value]);
  return (
    <input
      type="number"
      aria-label={label}
      min={min}
      value={text}
      onChange={(e) => {
        setText(e.target.value);
        onText(e.target.value);
      }}
      onBlur={() => setText(String(value))}
    />
  );
}
