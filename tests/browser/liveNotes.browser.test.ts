import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import * as Y from 'yjs';
import { toByteaHex } from '../../web/data/bytea';
import { noteContent } from '../../web/data/noteDocLayout';
import { useCloudSite, type CloudUser } from './cloudSite';
import { ARRIVAL_MS, openSharedNote } from './workspaceSteps';

// Three users, each in their own browser profile, on one shared note against
// the local cloud service: two editors and a viewer.
const cloud = useCloudSite();
const JOURNEY_MS = 240_000;

/** Leaving a note ends its presence at once, long before the 30 s presence timeout would. */
const LEAVE_MS = 10_000;

/** The owner's folder with the note "Boss order" (and any `others`), shared with the given roles through invites. */
async function shareNote(
  owner: CloudUser,
  members: [CloudUser, 'editor' | 'viewer'][],
  others: string[] = [],
): Promise<string> {
  const game = await owner.api.from('games').select('id').eq('slug', 'valorant').single();
  const gameId = game.data!.id as string;
  const folderId = crypto.randomUUID();
  const noteId = crypto.randomUUID();
  await owner.api.from('folders').insert({ id: folderId, game_id: gameId, owner_id: owner.id, name: 'Raid prep' });
  for (const [member, role] of members) {
    const token = await owner.api.rpc('create_invite', { fid: folderId, invite_role: role, expires: null, uses: null });
    expect((await member.api.rpc('accept_invite', { token: token.data })).data).toBe(folderId);
  }
  await owner.api.from('notes').insert({ id: noteId, folder_id: folderId, title: 'Boss order', created_by: owner.id });
  for (const title of others)
    await owner.api.from('notes').insert({ folder_id: folderId, title, created_by: owner.id });
  return noteId;
}

/** Signs in and opens the shared note through the workspace once it has arrived. */
async function openNote(user: CloudUser): Promise<Page> {
  const context = await cloud.newVisitor();
  const page = await context.newPage();
  await cloud.openSignedIn(page, user);
  return showNote(page);
}

/** Opens the shared note in a signed-in workspace page. */
async function showNote(page: Page): Promise<Page> {
  await openSharedNote(page, 'Valorant', 'Raid prep', 'Boss order');
  return page;
}

/** Ann shares the note (and any `others`) with Bo as an editor; both have it open and see each other. */
async function twoEditors(others: string[] = []): Promise<{ annPage: Page; boPage: Page }> {
  const ann = await cloud.createUser({ name: 'Ann' });
  const bo = await cloud.createUser({ name: 'Bo' });
  await shareNote(ann, [[bo, 'editor']], others);
  const [annPage, boPage] = await Promise.all([ann, bo].map(openNote));
  await avatar(annPage, 'Bo').waitFor({ timeout: ARRIVAL_MS });
  await avatar(boPage, 'Ann').waitFor({ timeout: ARRIVAL_MS });
  return { annPage, boPage };
}

const editorOf = (page: Page) => page.getByLabel('Note content');

async function typeLine(page: Page, text: string): Promise<void> {
  await editorOf(page).click();
  await page.keyboard.press('Control+End');
  if ((await editorOf(page).innerText()).trim() !== '') await page.keyboard.press('Enter');
  await page.keyboard.type(text);
}

/** The note's non-empty lines, also those scrolled out of view (which render lazily), without caret labels. */
const lines = (page: Page) =>
  editorOf(page).evaluate((editor) =>
    [...editor.querySelectorAll('p')]
      .map((line) => {
        const copy = line.cloneNode(true) as HTMLElement;
        for (const caret of copy.querySelectorAll('.tavrel-caret')) caret.remove();
        return copy.textContent ?? '';
      })
      .filter((line) => line !== ''),
  );

const avatar = (page: Page, name: string) => page.locator(`.ws-peer[title="${name} is here"]`);

const counterValue = (page: Page) => page.locator('[data-testid=counter-value]');

/** Calls one of the local service's test hooks (guarded by its secret key). */
async function testHook(path: string, body?: object): Promise<void> {
  const answer = await fetch(`${cloud.service.endpoint}${path}`, {
    method: 'POST',
    headers: { apikey: cloud.service.secretKey, 'content-type': 'application/json' },
    body: body && JSON.stringify(body),
  });
  expect(answer.status).toBe(204);
}

/** Another device of `user` writing lines into the note: one update row per line, as its upload queue would. */
function cloudWriter(user: CloudUser, noteId: string): (texts: string[]) => Promise<void> {
  const doc = new Y.Doc();
  return async (texts) => {
    const rows = texts.map((text) => {
      const before = Y.encodeStateVector(doc);
      const line = new Y.XmlElement('paragraph');
      line.insert(0, [new Y.XmlText(text)]);
      noteContent(doc).push([line]);
      return { note_id: noteId, update: toByteaHex(Y.encodeStateAsUpdate(doc, before)) };
    });
    expect((await user.api.from('note_updates').insert(rows)).error).toBeNull();
  };
}

describe('a note edited live by two editors and watched by a viewer', () => {
  it(
    'gives both editors both lines in one order and each other’s avatar; the viewer follows and cannot edit',
    async () => {
      const ann = await cloud.createUser({ name: 'Ann' });
      const bo = await cloud.createUser({ name: 'Bo' });
      const cy = await cloud.createUser({ name: 'Cy' });
      await shareNote(ann, [
        [bo, 'editor'],
        [cy, 'viewer'],
      ]);
      const [annPage, boPage, cyPage] = await Promise.all([ann, bo, cy].map(openNote));
      await avatar(annPage, 'Bo').waitFor({ timeout: ARRIVAL_MS });
      await avatar(boPage, 'Ann').waitFor({ timeout: ARRIVAL_MS });

      await typeLine(annPage, 'Pull the left add first');
      await expect.poll(() => lines(boPage), { timeout: ARRIVAL_MS }).toEqual(['Pull the left add first']);
      await typeLine(boPage, 'Save the shield for phase two');
      const both = ['Pull the left add first', 'Save the shield for phase two'];
      for (const page of [annPage, boPage, cyPage]) {
        await expect.poll(() => lines(page), { timeout: ARRIVAL_MS }).toEqual(both);
      }

      await expect(editorOf(cyPage).getAttribute('contenteditable')).resolves.toBe('false');
      await editorOf(cyPage).click();
      await cyPage.keyboard.type('viewer was here');
      await typeLine(annPage, 'Wipe at 10%');
      const all = [...both, 'Wipe at 10%'];
      for (const page of [annPage, boPage, cyPage]) {
        await expect.poll(() => lines(page), { timeout: ARRIVAL_MS }).toEqual(all);
      }
    },
    JOURNEY_MS,
  );

  it(
    'shows the other’s caret and typing line only while the note is open, and catches up after the sockets drop',
    async () => {
      const { annPage, boPage } = await twoEditors();

      await editorOf(boPage).click();
      await boPage.keyboard.type('Dodge left', { delay: 30 });
      await annPage.locator('.tavrel-caret').filter({ hasText: 'Bo' }).waitFor({ timeout: ARRIVAL_MS });
      await annPage.getByText('Bo is typing…').waitFor({ timeout: ARRIVAL_MS });
      const boContext = boPage.context();
      await boPage.close();
      // Gone with the note's closing, long before the presence timeout would drop it.
      await annPage.locator('.tavrel-caret').waitFor({ state: 'detached', timeout: 10_000 });
      await avatar(annPage, 'Bo').waitFor({ state: 'detached', timeout: 10_000 });

      // The same device opens the note again.
      const reopened = await boContext.newPage();
      await reopened.goto(`${cloud.origin}/app/`);
      const again = await showNote(reopened);
      await expect.poll(() => lines(again), { timeout: ARRIVAL_MS }).toEqual(['Dodge left']);
      await testHook('/__realtime/drop');
      await typeLine(annPage, 'Written while the sockets were down');
      await expect
        .poll(() => lines(again), { timeout: ARRIVAL_MS })
        .toEqual(['Dodge left', 'Written while the sockets were down']);
    },
    JOURNEY_MS,
  );

  it(
    'shows the other’s selection and typing line, and takes them away as soon as the other opens another note',
    async () => {
      const { annPage, boPage } = await twoEditors(['Loot table']);

      await editorOf(boPage).click();
      await boPage.keyboard.type('Dodge left');
      await boPage.keyboard.press('Shift+Home');
      const selection = annPage.locator('.tavrel-remote-selection');
      await expect.poll(() => selection.allInnerTexts(), { timeout: ARRIVAL_MS }).toEqual(['Dodge left']);
      await annPage.locator('.tavrel-caret').filter({ hasText: 'Bo' }).waitFor({ timeout: ARRIVAL_MS });

      // Bo keeps typing until Ann sees it, then opens the other note straight away.
      await boPage.keyboard.press('End');
      let typing = true;
      const keys = (async () => {
        while (typing) await boPage.keyboard.type('.');
      })();
      const typingLine = annPage.getByText('Bo is typing…');
      await typingLine.waitFor({ timeout: ARRIVAL_MS }).finally(() => (typing = false));
      await keys;
      await boPage.locator('.ws-note-row').filter({ hasText: 'Loot table' }).click();
      for (const gone of [typingLine, annPage.locator('.tavrel-caret'), selection, avatar(annPage, 'Bo')]) {
        await gone.waitFor({ state: 'detached', timeout: LEAVE_MS });
      }
    },
    JOURNEY_MS,
  );

  it(
    'counts both editors pressing a counter’s "+" at the same time as 2 on both pages',
    async () => {
      const { annPage, boPage } = await twoEditors();

      await editorOf(annPage).click();
      await annPage.keyboard.type('/cou');
      await annPage.locator('.tavrel-slash-menu').waitFor();
      await annPage.keyboard.press('Enter');
      await counterValue(boPage).waitFor({ timeout: ARRIVAL_MS });
      await Promise.all(
        [annPage, boPage].map((page) => page.getByRole('button', { name: 'Increase', exact: true }).click()),
      );
      for (const page of [annPage, boPage]) {
        await expect.poll(() => counterValue(page).textContent(), { timeout: ARRIVAL_MS }).toBe('2');
      }
    },
    JOURNEY_MS,
  );

  it(
    'gives a new device the stored state then the rows, and a device far behind a compaction the full text',
    async () => {
      const ann = await cloud.createUser({ name: 'Ann' });
      const bo = await cloud.createUser({ name: 'Bo' });
      const noteId = await shareNote(ann, [[bo, 'editor']]);
      const write = cloudWriter(ann, noteId);
      await write(['Opening line']);
      const behind = await openNote(bo);
      await expect.poll(() => lines(behind), { timeout: ARRIVAL_MS }).toEqual(['Opening line']);
      const behindDevice = behind.context();
      await behind.close();

      // Enough rows for a catch-up to ask for compaction, old enough for the service to fold them.
      const steps = Array.from({ length: 120 }, (_, i) => `Step ${i + 1}`);
      await write(steps);
      await testHook('/__note_updates/backdate', { note_id: noteId, seconds: 120 });
      const compacting = await openNote(ann);
      await expect.poll(() => lines(compacting), { timeout: ARRIVAL_MS }).toEqual(['Opening line', ...steps]);
      const stored = async () => {
        const note = await ann.api.from('notes').select('ydoc_upto').eq('id', noteId).single();
        const rows = await ann.api.from('note_updates').select('id').eq('note_id', noteId);
        return { compacted: Number(note.data?.ydoc_upto) > 0, rows: rows.data?.length };
      };
      await expect.poll(stored, { timeout: ARRIVAL_MS }).toEqual({ compacted: true, rows: 0 });
      await compacting.close();
      await write(['Written after the compaction']);
      const full = ['Opening line', ...steps, 'Written after the compaction'];

      const fresh = await openNote(bo);
      await expect.poll(() => lines(fresh), { timeout: ARRIVAL_MS }).toEqual(full);
      const reopened = await behindDevice.newPage();
      await reopened.goto(`${cloud.origin}/app/`);
      await showNote(reopened);
      await expect.poll(() => lines(reopened), { timeout: ARRIVAL_MS }).toEqual(full);
    },
    // Four devices open the note in turn.
    2 * JOURNEY_MS,
  );
});
