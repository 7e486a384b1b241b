import './loadingNote.css';

/** The pulsing stand-in shown until the note's editor code and document have loaded. */
export function LoadingNote() {
  return <div className="tavrel-note-loading" role="status" aria-label="Loading note" />;
}
