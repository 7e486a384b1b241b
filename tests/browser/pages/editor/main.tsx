// Test bench for the browser suites (not a product page): one NoteEditor on the guest cache.
import { useState } from 'react';
import { noteDocName, openCache } from '../../../../web/data/localCache';
import { NoteEditor } from '../../../../web/workspace/editor/NoteEditor';
import { mount } from '../../../../web/pages/mount';
import { bigNoteContent, storeBigNote } from './bigNote';
import '../../../../web/theme.css';

declare global {
  interface Window {
    /** Every onText call, in order, for the suites to read. */
    reportedTexts: { noteId: string; text: string }[];
  }
}
window.reportedTexts = [];

const params = new URLSearchParams(location.search);
function NoteBench() {
  const [db] = useState(() => openCache(params.get('cache') ?? 'tavrel-guest'));
  const [editable, setEditable] = useState(params.get('editable') !== '0');
  const [open, setOpen] = useState(true);
  return (
    <div style={{ width: params.get('width') ?? 'auto' }}>
      <button type="button" data-testid="toggle-editable" onClick={() => setEditable((value) => !value)}>
        {editable ? 'Make read-only' : 'Make editable'}
      </button>
      <button type="button" data-testid="close-note" onClick={() => setOpen(false)}>
        Close note
      </button>
      {open && (
        <NoteEditor
          db={db}
          noteId={params.get('note') ?? 'note-1'}
          editable={editable}
          seedText={params.get('seed') ?? ''}
          live={null}
          onText={(noteId, text) => window.reportedTexts.push({ noteId, text })}
        />
      )}
    </div>
  );
}

async function start(): Promise<void> {
  // ?generate=1 stores a large note first (speed measurement) and says so in the title.
  if (params.get('generate')) {
    const cache = openCache(params.get('cache') ?? 'tavrel-guest');
    await storeBigNote(noteDocName(cache, params.get('note') ?? 'note-1'), bigNoteContent(20_000, 50, 20));
    document.title = 'generated';
    return;
  }
  mount(<NoteBench />);
}

void start();
