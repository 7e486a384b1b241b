import { useEffect, useRef, useState } from 'react';
import type { LocalCache } from '../data/localCache';
import { DEFAULT_NOTE_TITLE, NOTE_TITLE_MAX, updateNote } from '../data/noteOps';

export const TITLE_SAVE_DELAY_MS = 400;

export interface TitleFieldProps {
  db: LocalCache;
  noteId: string;
  title: string;
  editable: boolean;
}

const shown = (title: string) => (title === DEFAULT_NOTE_TITLE ? '' : title);
const stored = (text: string) => (text.trim() === '' ? DEFAULT_NOTE_TITLE : text);

/**
 * The note's title as an input. While focused it keeps what the user types
 * (saved after a pause and on leaving); otherwise it follows the stored title.
 * Give it a key per note so a pending save never lands on another note.
 */
export function TitleField({ db, noteId, title, editable }: TitleFieldProps) {
  const [text, setText] = useState(() => shown(title));
  const focused = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latest = useRef({ text, title });
  latest.current = { text, title };

  useEffect(() => {
    if (!focused.current) setText(shown(title));
  }, [title]);

  const cancelTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const save = () => {
    cancelTimer();
    const next = stored(latest.current.text);
    if (next !== latest.current.title) void updateNote(db, noteId, { title: next });
  };
  const saveRef = useRef(save);
  saveRef.current = save;

  // A save still waiting when the field goes away (another note, or the panel locks) is made at once.
  useEffect(
    () => () => {
      if (timer.current !== null) saveRef.current();
    },
    [],
  );

  return (
    <input
      className="ovl-title"
      aria-label="Note title"
      placeholder={DEFAULT_NOTE_TITLE}
      maxLength={NOTE_TITLE_MAX}
      readOnly={!editable}
      value={text}
      onFocus={() => {
        focused.current = true;
      }}
      onBlur={() => {
        focused.current = false;
        save();
      }}
      onChange={(event) => {
        setText(event.target.value);
        latest.current.text = event.target.value;
        if (!focused.current) return;
        cancelTimer();
        timer.current = setTimeout(() => saveRef.current(), TITLE_SAVE_DELAY_MS);
      }}
    />
  );
}
