import { useState, type KeyboardEvent } from 'react';
import { recordHotkey } from './hotkeyText';

export interface HotkeyRecorderProps {
  value: string;
  onChange: (text: string) => void;
}

/**
 * A button showing a hotkey text. A click starts recording: the next key
 * press with at least one modifier becomes the new text; Escape or leaving
 * the button stops without a change.
 */
export function HotkeyRecorder({ value, onChange }: HotkeyRecorderProps) {
  const [recording, setRecording] = useState(false);
  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (!recording) return;
    event.preventDefault();
    event.stopPropagation();
    const outcome = recordHotkey(event);
    if (outcome === null) return;
    if (outcome !== 'cancel') onChange(outcome.text);
    setRecording(false);
  };
  return (
    <button
      type="button"
      className={recording ? 'btn hotkey-recorder recording' : 'btn hotkey-recorder'}
      onClick={() => setRecording(true)}
      onBlur={() => setRecording(false)}
      onKeyDown={onKeyDown}
    >
      {recording ? 'Press keys…' : value || 'Not set'}
    </button>
  );
}
