import { useCallback, useEffect, useRef, useState } from 'react';
import type { LocalCache } from '../../data/localCache';
import { DEFAULT_NOTE_TITLE, NOTE_TITLE_MAX, updateNote } from '../../data/noteOps';
import { forgetUnsavedTitle, keepUnsavedTitle } from '../../data/unsavedTitles';
import { titleFieldValue, titleToStore } from '../notes/noteText';

/** A typed title is stored this long after the last key. */
export const TITLE_SAVE_DELAY_MS = 400;

export interface TitleFieldProps {
  db: LocalCache;
  noteId: string;
  /** The stored title. */
  title: string;
  editable: boolean;
  /** The window's style for the field. */
  className: string;
}

/**
 * The note's title as an input, the same in the workspace and the overlay.
 * What is typed is stored after a pause, and at once on leaving the field, on
 * another note, when the field goes and when the page is hidden; meanwhile the
 * field keeps the typed text, otherwise it follows the stored title. Give it
 * a key per note so a pending title never lands on another note.
 */
export function TitleField({ db, noteId, title, editable, className }: TitleFieldProps) {
  const [text, setText] = useState(() => titleFieldValue(title));
  const focused = useRef(false);
  /** Typed and not yet stored. */
  const pending = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const stored = useRef(title);
  stored.current = title;

  useEffect(() => {
    if (!focused.current && pending.current === null) setText(titleFieldValue(title));
  }, [title]);

  /** Stores a pending title; one the page may not live to store is also kept until it is. */
  const save = useCallback(
    (leaving = false) => {
      clearTimeout(timer.current);
      const typed = pending.current;
      pending.current = null;
      if (typed === null) return;
      const next = titleToStore(typed);
      if (next === stored.current) return;
      if (!leaving) {
        void updateNote(db, noteId, { title: next });
        return;
      }
      keepUnsavedTitle(db.name, noteId, next);
      void updateNote(db, noteId, { title: next }).then(() => forgetUnsavedTitle(db.name, noteId, next));
    },
    [db, noteId],
  );

  useEffect(() => {
    const leave = () => save(true);
    window.addEventListener('pagehide', leave);
    return () => {
      window.removeEventListener('pagehide', leave);
      save();
    };
  }, [save]);

  return (
    <input
      className={className}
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
        pending.current = event.target.value;
        clearTimeout(timer.current);
        timer.current = setTimeout(() => save(), TITLE_SAVE_DELAY_MS);
      }}
    />
  );
}
