// Test support for note documents.
import * as Y from 'yjs';
import { noteContent } from './noteDocLayout';

export function writeParagraph(doc: Y.Doc, text: string): void {
  const paragraph = new Y.XmlElement('paragraph');
  paragraph.insert(0, [new Y.XmlText(text)]);
  const content = noteContent(doc);
  content.insert(content.length, [paragraph]);
}

export function paragraphText(doc: Y.Doc): string[] {
  return noteContent(doc)
    .toArray()
    .map((node) => (node instanceof Y.XmlElement ? node.toArray().map(String).join('') : String(node)));
}

/** Rows in a per-note store's "updates" object store. */
export function countStoredUpdates(storeName: string): Promise<number> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(storeName);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      // The read is ordered after every transaction on the store already started.
      const count = db.transaction('updates', 'readonly').objectStore('updates').count();
      count.onsuccess = () => resolve(count.result);
      count.onerror = () => reject(count.error);
      db.close();
    };
  });
}
