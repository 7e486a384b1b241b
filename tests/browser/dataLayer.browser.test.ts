import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { openPageSite, type PageSite } from './harness';

const PAGE_DIR = resolve(import.meta.dirname, 'pages', 'data');

let site: PageSite;

async function openWindow(): Promise<Page> {
  const page = await site.browser.context.newPage();
  await page.goto(`${site.origin}/`);
  await page.waitForFunction(() => window.tavrelData !== undefined);
  return page;
}

beforeAll(async () => {
  site = await openPageSite(PAGE_DIR);
}, 120_000);

afterAll(async () => {
  await site?.close();
});

describe('two windows of one origin', () => {
  it("see a note created in one window in the other window's live query", async () => {
    const main = await openWindow();
    const overlay = await openWindow();
    const folderId = await main.evaluate(() => window.tavrelData.addGameWithFolder('Valorant', 'Maps'));
    await overlay.evaluate((id) => window.tavrelData.watchNotes(id), folderId);
    await overlay.waitForFunction((id) => window.tavrelData.noteTitles(id)?.length === 0, folderId);

    await main.evaluate((id) => window.tavrelData.createNote(id, 'Ascent callouts'), folderId);

    await overlay.waitForFunction((id) => window.tavrelData.noteTitles(id)?.[0] === 'Ascent callouts', folderId);
    expect(await overlay.evaluate((id) => window.tavrelData.noteTitles(id), folderId)).toEqual(['Ascent callouts']);
  });

  it('carry the rows a window committed to the other window', async () => {
    const main = await openWindow();
    const overlay = await openWindow();
    await overlay.evaluate(() => window.tavrelData.recordRowFeed());
    const folderId = await main.evaluate(() => window.tavrelData.addGameWithFolder('Hades', 'Builds'));
    const noteId = await main.evaluate((id) => window.tavrelData.createNote(id, 'Aspect of Guan Yu'), folderId);

    await overlay.waitForFunction(() => window.tavrelData.rowFeedMessages().length === 3);
    const [gameCommit, folderCommit, noteCommit] = await overlay.evaluate(() => window.tavrelData.rowFeedMessages());
    expect(gameCommit).toMatchObject({ db: 'tavrel-guest', changes: [{ table: 'games', put: [{ name: 'Hades' }] }] });
    expect(folderCommit).toMatchObject({ changes: [{ table: 'folders', put: [{ id: folderId, name: 'Builds' }] }] });
    expect(noteCommit).toMatchObject({
      changes: [{ table: 'notes', put: [{ id: noteId, folderId, title: 'Aspect of Guan Yu' }], deleted: [] }],
    });
  });

  it("wake the other window's change listeners after a write", async () => {
    const main = await openWindow();
    const overlay = await openWindow();
    await main.evaluate(() => window.tavrelData.countChanges());
    await overlay.evaluate(() => window.tavrelData.countChanges());
    await overlay.evaluate(() => window.tavrelData.addGameWithFolder('Elden Ring', 'Bosses'));
    await main.waitForFunction(() => window.tavrelData.changeCount() === 2);
    // A received signal is never posted again: the writer sees only its own two.
    await main.waitForTimeout(200);
    expect(await overlay.evaluate(() => window.tavrelData.changeCount())).toBe(2);
    expect(await main.evaluate(() => window.tavrelData.changeCount())).toBe(2);
  });

  it('carry an edit of a note document from one window to the other', async () => {
    const main = await openWindow();
    const overlay = await openWindow();
    const noteId = 'shared-note';
    await main.evaluate((id) => window.tavrelData.openNote(id), noteId);
    await overlay.evaluate((id) => window.tavrelData.openNote(id), noteId);

    await overlay.evaluate((id) => window.tavrelData.typeInto(id, 'Boss at 3'), noteId);
    await main.waitForFunction((id) => window.tavrelData.noteText(id) === 'Boss at 3', noteId);

    await main.evaluate((id) => window.tavrelData.typeInto(id, ', then adds'), noteId);
    await overlay.waitForFunction((id) => window.tavrelData.noteText(id) === 'Boss at 3, then adds', noteId);
  });
});
