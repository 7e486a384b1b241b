// Test page for the web data layer: exposes a small driver on window so a
// browser test or benchmark can act in one page and observe in another.
import * as Y from 'yjs';
import { openCache } from '../../../../web/data/localCache';
import { addGame } from '../../../../web/data/gameOps';
import { createFolder } from '../../../../web/data/folderOps';
import { createNote } from '../../../../web/data/noteOps';
import { watchNotes } from '../../../../web/data/queries';
import { onLocalChange } from '../../../../web/data/changeSignal';
import { NoteDoc } from '../../../../web/data/noteDoc';
import { cachedNotePorts } from '../../../../web/data/noteDocAdapters';
import { noteContent } from '../../../../web/data/noteDocLayout';
import type { NoteRecord } from '../../../../web/data/records';
import { ROW_FEED_CHANNEL } from '../../../../web/data/rowFeed';
import { crossWindowBench, openTimeBench } from './bench';

const CACHE_NAME = 'tavrel-guest';

const noteLists = new Map<string, NoteRecord[]>();
let changesSeen = 0;
const noteDocs = new Map<string, NoteDoc>();
const fedMessages: unknown[] = [];

const driver = {
  async addGameWithFolder(gameName: string, folderName: string): Promise<string> {
    const cache = openCache(CACHE_NAME);
    const game = await addGame(cache, { name: gameName });
    return (await createFolder(cache, game.id, folderName)).id;
  },

  async createNote(folderId: string, title: string): Promise<string> {
    return (await createNote(openCache(CACHE_NAME), folderId, title)).id;
  },

  /** Starts following a folder's notes; `noteTitles` reads the latest result. */
  watchNotes(folderId: string): void {
    watchNotes(openCache(CACHE_NAME), folderId).subscribe((notes) => noteLists.set(folderId, notes));
  },

  noteTitles(folderId: string): string[] | null {
    return noteLists.get(folderId)?.map((note) => note.title) ?? null;
  },

  async openNote(noteId: string): Promise<void> {
    const note = new NoteDoc({ noteId, ports: cachedNotePorts(openCache(CACHE_NAME), noteId) });
    noteDocs.set(noteId, note);
    await note.ready;
  },

  /** Appends text to the note's first line, as typing would. */
  typeInto(noteId: string, text: string): void {
    const content = noteContent(noteDocs.get(noteId)!.doc);
    let line = content.get(0);
    if (!(line instanceof Y.XmlText)) {
      line = new Y.XmlText();
      content.insert(0, [line]);
    }
    line.insert(line.length, text);
  },

  noteText(noteId: string): string {
    return noteContent(noteDocs.get(noteId)!.doc).toString();
  },

  /** Starts counting change signals on this page; `changeCount` reads the count. */
  countChanges(): void {
    onLocalChange(() => changesSeen++);
  },

  changeCount(): number {
    return changesSeen;
  },

  /** Starts keeping every message of the committed-rows channel; `rowFeedMessages` reads them. */
  recordRowFeed(): void {
    new BroadcastChannel(ROW_FEED_CHANNEL).onmessage = (event) => fedMessages.push(event.data);
  },

  rowFeedMessages(): unknown[] {
    return fedMessages;
  },

  crossWindowBench,
  openTimeBench,
};

declare global {
  interface Window {
    tavrelData: typeof driver;
  }
}

window.tavrelData = driver;
