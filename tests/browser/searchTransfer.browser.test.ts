import { readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { strToU8, unzipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useSite } from './site';

// Search, export and import on the built site, as a visitor uses them.
const site = useSite();

const query = (page: Page) => new URL(page.url()).searchParams;

const MALENIA = [
  '# Malenia',
  '',
  'Bait the waterfowl dance, then punish.',
  '',
  '- [x] Ring the bell',
  '- [ ] Summon the jellyfish',
  '',
  '| Try | Result |',
  '| --- | --- |',
  '| 1 | died |',
  '| 2 | won |',
  '',
].join('\n');

/** A new visitor with Elden Ring and the folder "Raid prep" selected. */
async function visitWithFolder(page: Page): Promise<void> {
  await page.goto(`${site.origin}/app/`);
  await page.getByRole('button', { name: 'Add a game' }).first().click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Search games').fill('Elden Ring');
  await dialog.getByRole('button').filter({ hasText: 'Elden Ring' }).first().click();
  await dialog.waitFor({ state: 'detached' });
  await createFolder(page, 'Raid prep');
}

async function createFolder(page: Page, name: string): Promise<string> {
  const before = query(page).get('f');
  await page.getByRole('button', { name: 'New folder' }).last().click();
  await page.getByLabel('Folder name').fill(name);
  await page.getByRole('button', { name: 'Create' }).click();
  await expect.poll(() => query(page).get('f')).not.toBe(before);
  return query(page).get('f')!;
}

/** Imports the files through the notes column's picker; answers the report's first line. */
async function importFiles(page: Page, files: { name: string; text?: string; bytes?: Uint8Array }[]): Promise<string> {
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Import notes' }).click();
  await (
    await chooser
  ).setFiles(
    files.map((file) => ({
      name: file.name,
      mimeType: 'application/octet-stream',
      buffer: Buffer.from(file.bytes ?? strToU8(file.text ?? '')),
    })),
  );
  const report = page.getByRole('dialog', { name: 'Import' });
  const line = (await report.locator('p').first().textContent()) ?? '';
  await report.getByRole('button', { name: 'Done' }).click();
  await report.waitFor({ state: 'detached' });
  return line;
}

/** Writes notes straight into the guest cache, as a long-used library would hold them. */
function seedNotes(page: Page, folderId: string, count: number): Promise<void> {
  return page.evaluate(
    ([folder, total]) =>
      new Promise<void>((done, fail) => {
        const words = [
          'margit',
          'godrick',
          'rennala',
          'radahn',
          'rykard',
          'morgott',
          'mohg',
          'placidusax',
          'maliketh',
          'ranni',
        ];
        const open = indexedDB.open('tavrel-guest');
        open.onerror = () => fail(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('notes', 'readwrite');
          for (let i = 0; i < total; i++) {
            const body = Array.from({ length: 60 }, (_, w) => words[(i * 7 + w * 3) % words.length]).join(' ');
            tx.objectStore('notes').put({
              id: `seed-${String(i).padStart(5, '0')}`,
              folderId: folder,
              title: `Run ${i}`,
              icon: null,
              body,
              sortOrder: i + 1,
              createdAt: i,
              updatedAt: i,
              deletedAt: null,
              version: 1,
              dirty: 1,
              synced: 0,
            });
          }
          tx.oncomplete = () => {
            open.result.close();
            done();
          };
          tx.onerror = () => fail(tx.error);
        };
      }),
    [folderId, count] as const,
  );
}

async function searchFor(page: Page, text: string): Promise<void> {
  await page.keyboard.press('Control+k');
  const box = page.getByRole('combobox', { name: 'Search notes' });
  await box.fill(text);
}

describe('search, export and import', () => {
  it('finds one note among a thousand by a misspelt word, and carries its folder out and back in', async () => {
    const page = await (await site.newVisitor()).newPage();
    await visitWithFolder(page);
    const raidPrep = query(page).get('f')!;
    const game = query(page).get('g')!;
    expect(
      await importFiles(page, [
        { name: 'malenia.md', text: MALENIA },
        { name: 'route.md', text: '# Route\n\nLimgrave first.' },
        { name: 'notes.txt', text: 'plain\nlines' },
      ]),
    ).toBe('Imported 3 notes into Raid prep.');

    const bulk = await createFolder(page, 'Old runs');
    await seedNotes(page, bulk, 997);
    await page.goto(`${site.origin}/app/?g=${game}&f=${raidPrep}`);
    await page.getByRole('heading', { name: 'Raid prep' }).waitFor();

    // Ctrl+K works from anywhere; a word typed with a slip still finds the note.
    await searchFor(page, 'waterfowel');
    const option = page.getByRole('option').filter({ hasText: 'Malenia' });
    await option.waitFor();
    expect(await page.getByRole('option').count()).toBe(1);
    expect(await option.locator('mark').first().textContent()).toBe('waterfowl');
    expect(await page.getByRole('group', { name: 'Elden Ring › Raid prep' }).count()).toBe(1);
    await page.keyboard.press('Enter');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await expect.poll(() => query(page).get('f')).toBe(raidPrep);
    await expect.poll(() => page.getByLabel('Note title').inputValue()).toBe('Malenia');
    const malenia = query(page).get('n');

    // Escape closes without choosing; the other thousand are searchable too.
    await searchFor(page, 'placidusax run 5');
    await page.getByRole('option').first().waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    expect(query(page).get('n')).toBe(malenia);

    // The folder as a zip: one Markdown file per note.
    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Export folder as .zip' }).click();
    const zipPath = join(tmpdir(), `tavrel-export-${Date.now()}.zip`);
    const file = await download;
    expect(file.suggestedFilename()).toBe('Raid prep.zip');
    await file.saveAs(zipPath);
    const zip = new Uint8Array(await readFile(zipPath));
    await rm(zipPath, { force: true });
    const entries = unzipSync(zip);
    const names = Object.keys(entries).filter((name) => !name.endsWith('/'));
    expect(names).toEqual(['Raid prep/Malenia.md', 'Raid prep/Route.md', 'Raid prep/notes.md']);
    const markdown = new TextDecoder().decode(entries['Raid prep/Malenia.md']);
    expect(markdown).toContain('- [x] Ring the bell\n- [ ] Summon the jellyfish');
    expect(markdown).toContain('| 2   | won    |');

    // Back in, into a new folder: the checklist and the table are intact.
    await createFolder(page, 'Copy');
    expect(await importFiles(page, [{ name: 'Raid prep.zip', bytes: zip }])).toBe('Imported 3 notes into Copy.');
    await page.locator('.ws-note-row').filter({ hasText: 'Malenia' }).click();
    const editor = page.getByLabel('Note content');
    await editor.locator('.tavrel-checklist li').first().waitFor();
    expect(
      await editor
        .locator('.tavrel-checklist li')
        .evaluateAll((items) => items.map((item) => item.getAttribute('data-checked'))),
    ).toEqual(['true', 'false']);
    expect(await editor.locator('table tr').evaluateAll((rows) => rows.map((row) => row.textContent))).toEqual([
      'TryResult',
      '1died',
      '2won',
    ]);
    expect(await editor.locator('th').count()).toBe(2);
  });

  it('finds a note by words another window just typed into it', async () => {
    const context = await site.newVisitor();
    const writer = await context.newPage();
    await visitWithFolder(writer);
    await importFiles(writer, [{ name: 'route.md', text: '# Route\n\nLimgrave first.' }]);
    await writer.locator('.ws-note-row').filter({ hasText: 'Route' }).click();

    const reader = await context.newPage();
    await reader.goto(writer.url());
    await reader.getByLabel('Note title').waitFor();
    await searchFor(reader, 'Limgrave');
    await reader.getByRole('option').filter({ hasText: 'Route' }).waitFor();

    const editor = writer.getByLabel('Note content');
    await editor.locator('p').last().click();
    await writer.keyboard.press('End');
    await writer.keyboard.type(' then Caelid');
    await reader.getByRole('combobox', { name: 'Search notes' }).fill('caelid');
    await reader.getByRole('option').filter({ hasText: 'Route' }).waitFor();
    expect(await reader.getByRole('option').locator('mark').textContent()).toBe('Caelid');
  });
});
