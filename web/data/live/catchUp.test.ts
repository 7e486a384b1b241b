import { describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { paragraphText, writeParagraph } from '../noteDocTesting';
import { CATCH_UP_PAGE, catchUp, type PositionStore } from './catchUp';
import { FakeNoteService } from './fakeNoteService';

describe('catchUp', () => {
  it('applies a long log page by page, one document change per page, and stores the last row read', async () => {
    const service = new FakeNoteService();
    const author = new Y.Doc();
    const texts = Array.from({ length: 2 * CATCH_UP_PAGE + 7 }, (_, i) => `line ${i}`);
    let last = 0;
    for (const text of texts) {
      const before = Y.encodeStateVector(author);
      writeParagraph(author, text);
      last = service.append(Y.encodeStateAsUpdate(author, before));
    }
    const doc = new Y.Doc();
    let changes = 0;
    doc.on('update', () => changes++);
    let stored = 0;
    const position: PositionStore = { read: async () => stored, write: async (at) => void (stored = at) };

    const result = await catchUp({
      position,
      noteId: 'n1',
      cloud: service.client('viewer'),
      doc,
      canEdit: false,
      apply: (update) => Y.applyUpdate(doc, update),
      closed: () => false,
    });

    expect(result).toEqual({ found: true, rows: texts.length });
    expect(paragraphText(doc)).toEqual(texts);
    expect(changes).toBe(3);
    expect(stored).toBe(last);
  });
});
