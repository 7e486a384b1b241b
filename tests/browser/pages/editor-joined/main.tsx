// Test bench for the browser suites (not a product page): two users' editors
// on one note, their documents and presence sets joined in memory.
import { useState } from 'react';
import type { Editor } from '@tiptap/core';
import { NoteEditorSurface } from '../../../../web/workspace/editor/NoteEditorSurface';
import { mount } from '../../../../web/pages/mount';
import { joinedNotes } from './joinedNotes';
import '../../../../web/theme.css';

declare global {
  interface Window {
    /** Ann's and Bo's editors, for suites that run commands directly. */
    benchEditors: Editor[];
  }
}
window.benchEditors = [];

let counterIds = 0;
const testId = () => `joined-counter-${++counterIds}`;

function JoinedBench() {
  const [notes] = useState(joinedNotes);
  return (
    <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 12 }}>
      {notes.map((note, index) => (
        <section key={note.myKey} data-side={index === 0 ? 'ann' : 'bo'} style={{ border: '1px solid #334155' }}>
          <NoteEditorSurface
            note={note}
            editable
            seedText=""
            neverSynced
            newId={testId}
            onEditor={(editor) => editor && (window.benchEditors[index] = editor)}
          />
        </section>
      ))}
    </div>
  );
}

mount(<JoinedBench />);
