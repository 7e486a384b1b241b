import { describe, expect, it } from 'vitest';
import type { Page, Response } from 'playwright-core';
import { useSite } from './site';

// The notes workspace as a visitor meets it: the built site from a static server.
const site = useSite();

async function visit(path = '/app/', size?: { width?: number; height?: number }): Promise<Page> {
  const context = await site.newVisitor(size);
  const page = await context.newPage();
  await page.goto(`${site.origin}${path}`);
  return page;
}

const query = (page: Page) => new URL(page.url()).searchParams;

async function addGame(page: Page, name: string): Promise<void> {
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Search games').fill(name);
  await dialog.getByRole('button').filter({ hasText: name }).first().click();
  await dialog.waitFor({ state: 'detached' });
}

async function openAddDialog(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Add a game' }).first().click();
  await page.getByRole('dialog').waitFor();
}

/** A new visitor with Valorant added and one folder "Raid prep" selected. */
async function visitWithFolder(size?: { width?: number; height?: number }): Promise<Page> {
  const page = await visit('/app/', size);
  await addFirstFolder(page);
  return page;
}

/** Adds Valorant with one folder "Raid prep" and selects it. */
async function addFirstFolder(page: Page): Promise<void> {
  await openAddDialog(page);
  await addGame(page, 'Valorant');
  await page.getByRole('button', { name: 'New folder' }).click();
  await page.getByLabel('Folder name').fill('Raid prep');
  await page.getByRole('button', { name: 'Create' }).click();
  await expect.poll(() => query(page).get('f')).not.toBeNull();
}

async function newNote(page: Page): Promise<void> {
  const before = query(page).get('n');
  await page.getByRole('button', { name: 'New note' }).first().click();
  await expect.poll(() => query(page).get('n')).not.toBe(before);
  await page.getByLabel('Note title').waitFor();
}

/** The note rows of the notes column, as titles. */
const noteTitles = (page: Page) => page.locator('.ws-note-row .ws-note-title').allTextContents();

/** Reads one store of the guest cache straight from IndexedDB. */
function storedRows(page: Page, store: 'games' | 'folders' | 'notes') {
  return page.evaluate(
    (name) =>
      new Promise<Record<string, unknown>[]>((done, fail) => {
        const open = indexedDB.open('tavrel-guest');
        open.onerror = () => fail(open.error);
        open.onsuccess = () => {
          const request = open.result.transaction(name).objectStore(name).getAll();
          request.onsuccess = () => {
            open.result.close();
            done(request.result as Record<string, unknown>[]);
          };
          request.onerror = () => fail(request.error);
        };
      }),
    store,
  );
}

describe('notes workspace', () => {
  it('greets a first visit with "Add your first game" and nothing else', async () => {
    const page = await visit();
    await page.getByRole('heading', { name: 'Add your first game' }).waitFor();
    expect(
      await page
        .getByText('Each game gets its own folders and notes. Pick from the list or add any game by name.')
        .count(),
    ).toBe(1);
    expect(await page.getByRole('navigation', { name: 'Games' }).count()).toBe(0);
    expect(await page.getByRole('region', { name: 'Notes column' }).count()).toBe(0);
    expect(await page.title()).toBe('Notes · Tavrel');
  });

  it('starts the library without the editor, and a build without accounts without the cloud client', async () => {
    const context = await site.newVisitor();
    const page = await context.newPage();
    const loaded: Promise<string>[] = [];
    const keepScript = (response: Response) => {
      if (response.url().endsWith('.js')) loaded.push(response.text());
    };
    page.on('response', keepScript);
    await page.goto(`${site.origin}/app/`);
    await page.getByRole('heading', { name: 'Add your first game' }).waitFor();
    // The page's own scripts; the editor's code follows once the page is idle.
    const html = await (await page.request.get(`${site.origin}/app/`)).text();
    const first = [...html.matchAll(/(?:src|href)="([^"]+\.js)"/g)].map((match) => match[1]);
    const firstTexts = await Promise.all(
      first.map(async (path) => (await page.request.get(`${site.origin}${path}`)).text()),
    );
    expect(firstTexts.length).toBeGreaterThan(0);
    expect(firstTexts.filter((text) => text.includes('ProseMirror-trailingBreak'))).toEqual([]);
    // A script arriving later would have its body read after the page closes.
    page.off('response', keepScript);
    const texts = await Promise.all(loaded);
    // Texts of the client's packages that minifying leaves as they are: its endpoints, its names.
    const cloudClientCode = /realtime\/v1|auth\/v1|@supabase\/|supabase\.gotrue-js/;
    expect(texts.map((text) => cloudClientCode.exec(text)?.[0]).filter(Boolean)).toEqual([]);
  });

  it("fetches the editor's code once a folder is open, not for the empty library", async () => {
    const context = await site.newVisitor();
    const page = await context.newPage();
    const editorCode: string[] = [];
    page.on('request', (request) => {
      if (/\/NoteEditor-[^/]+\.js$/.test(request.url())) editorCode.push(request.url());
    });
    await page.goto(`${site.origin}/app/`);
    await page.getByRole('heading', { name: 'Add your first game' }).waitFor();
    // An idle callback asked for now runs after those the page asked for as it started;
    // a fetch one of them began is seen before the network goes quiet.
    await page.evaluate(() => new Promise<void>((resolve) => requestIdleCallback(() => resolve(), { timeout: 1000 })));
    await page.waitForLoadState('networkidle');
    expect(editorCode).toEqual([]);

    await addFirstFolder(page);
    await expect.poll(() => editorCode.length).toBe(1);
    expect(await page.getByLabel('Note content').count()).toBe(0);
  });

  it('opens the add-game dialog from "?add=1" and drops the parameter without a new history entry', async () => {
    const page = await visit('/app/?add=1');
    await page.getByRole('dialog').getByLabel('Search games').waitFor();
    await expect.poll(() => page.url()).toBe(`${site.origin}/app/`);
    // The blank page every new tab starts on, then this one: nothing was pushed.
    expect(await page.evaluate(() => history.length)).toBe(2);
  });

  it('keeps one Valorant when it is added twice', async () => {
    const page = await visit();
    await page.getByRole('button', { name: 'Add a game' }).click();
    await addGame(page, 'Valorant');
    await page.getByRole('heading', { name: 'Valorant' }).waitFor();
    const first = query(page).get('g');
    expect(first).toBeTruthy();

    await openAddDialog(page);
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Search games').fill('Valorant');
    const row = dialog.getByRole('button').filter({ hasText: 'Valorant' }).first();
    // Already listed: the row says so and cannot add it again.
    await expect.poll(() => row.isDisabled()).toBe(true);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });

    const games = await storedRows(page, 'games');
    expect(games.filter((game) => game.name === 'Valorant' && game.deletedAt === null)).toHaveLength(1);
    expect(await page.evaluate(() => localStorage.getItem('tavrel.lastGame'))).toBe(first);
  });

  it('creates a folder and a note and selects each in the address', async () => {
    const page = await visitWithFolder();
    const folderRow = page.getByRole('button', { name: 'Raid prep', exact: true });
    expect(await folderRow.getAttribute('aria-current')).toBe('true');
    await page.getByRole('heading', { name: 'This folder is empty' }).waitFor();

    await newNote(page);
    const [g, f, n] = ['g', 'f', 'n'].map((key) => query(page).get(key));
    expect(new URL(page.url()).search).toBe(`?g=${g}&f=${f}&n=${n}`);
    await expect.poll(() => noteTitles(page)).toEqual(['Untitled']);
    expect(await page.locator('.ws-note-row .ws-note-line').textContent()).toBe('Empty note');
    const notes = await storedRows(page, 'notes');
    expect(notes.map((note) => [note.id, note.folderId, note.title])).toEqual([[n, f, 'Untitled']]);

    // Each choice was its own history entry.
    await page.goBack();
    await expect.poll(() => new URL(page.url()).search).toBe(`?g=${g}&f=${f}`);
    await page.getByRole('heading', { name: 'Pick a note' }).waitFor();
    await page.goForward();
    await page.getByLabel('Note title').waitFor();
  });

  // A player's pace: 40-60 ms between keys. The break before Enter moves what the page does in
  // the background (the text report lands 600 ms after the last edit) across the new line's first keys.
  it.each([0, 650])('keeps keys typed at a player pace in order with a %i ms break before Enter', async (breakMs) => {
    const page = await visitWithFolder();
    await newNote(page);
    const editor = page.locator('.tavrel-prose');
    const box = (await editor.boundingBox())!;
    await page.mouse.click(box.x + 40, box.y + 12, { delay: 80 });
    const typeAtPace = async (keys: string[]) => {
      for (const [index, key] of keys.entries()) await page.keyboard.press(key, { delay: 40 + ((index * 7) % 21) });
    };
    await typeAtPace([...'Strength build']);
    await page.waitForTimeout(breakMs); // part of the input: the player's break
    await typeAtPace(['Enter', ...'/co']);
    await page.locator('.tavrel-slash-menu').waitFor();
    expect(await editor.locator('p').allTextContents()).toEqual(['Strength build', '/co']);
  });

  it('offers the filter from the fourth note on and filters by title and body', async () => {
    const page = await visitWithFolder();
    for (let i = 0; i < 3; i++) await newNote(page);
    await expect.poll(() => noteTitles(page)).toHaveLength(3);
    expect(await page.getByLabel('Filter notes').count()).toBe(0);

    await page.getByLabel('Note title').fill('Boss route');
    await newNote(page);
    await expect.poll(() => noteTitles(page)).toEqual(['Untitled', 'Untitled', 'Boss route', 'Untitled']);
    const filter = page.getByLabel('Filter notes');
    await filter.fill('  BOSS ');
    await expect.poll(() => noteTitles(page)).toEqual(['Boss route']);
    await filter.fill('zzz');
    await page.getByText('No notes match “zzz”.').waitFor();

    // Another folder starts unfiltered.
    await page.getByRole('button', { name: 'New folder' }).click();
    await page.getByRole('button', { name: 'Create' }).click();
    await page.getByRole('heading', { name: 'This folder is empty' }).waitFor();
    await page.getByRole('button', { name: 'Raid prep', exact: true }).click();
    await expect.poll(() => noteTitles(page)).toHaveLength(4);
    expect(await page.getByLabel('Filter notes').inputValue()).toBe('');
  });

  it('shows an emptied title as the placeholder and stores "Untitled"', async () => {
    const page = await visitWithFolder();
    await newNote(page);
    const title = page.getByLabel('Note title');
    expect(await title.inputValue()).toBe('');
    expect(await title.getAttribute('placeholder')).toBe('Untitled');

    await title.fill('Eco rounds');
    await expect.poll(() => noteTitles(page)).toEqual(['Eco rounds']);
    await title.fill('');
    await expect.poll(async () => (await storedRows(page, 'notes'))[0].title).toBe('Untitled');
    await page.getByRole('button', { name: 'Raid prep', exact: true }).click();
    await page.locator('.ws-note-row').click();
    expect(await page.getByLabel('Note title').inputValue()).toBe('');
  });

  it('falls back from a stale game to the last used one, replacing the address', async () => {
    const page = await visitWithFolder();
    const g = query(page).get('g');
    await page.goto(`${site.origin}/app/?g=0000-stale&f=gone`);
    await expect.poll(() => query(page).get('g')).toBe(g);
    expect(query(page).get('f')).toBeNull();
    await page.getByRole('heading', { name: 'Valorant' }).waitFor();

    // A folder that is not the game's drops to the game alone.
    await page.goto(`${site.origin}/app/?g=${g}&f=not-a-folder`);
    await expect.poll(() => page.url()).toBe(`${site.origin}/app/?g=${g}`);
  });

  it('shows one column at a time on a narrow screen', async () => {
    const page = await visitWithFolder({ width: 600, height: 800 });
    const columns = () =>
      page
        .locator('section.ws-column')
        .evaluateAll((sections) => sections.map((section) => section.getAttribute('aria-label')));
    // Creating the folder selected it: the notes column alone, with the way back.
    await expect.poll(columns).toEqual(['Notes column']);
    await page.getByRole('button', { name: 'Back to folders' }).click();
    await expect.poll(columns).toEqual(['Folders column']);
    expect(await page.getByRole('navigation', { name: 'Games' }).count()).toBe(0);
    const chip = page.getByRole('toolbar', { name: 'Games' }).getByRole('button', { name: 'Valorant' });
    expect(await chip.getAttribute('aria-pressed')).toBe('true');

    await page.getByRole('button', { name: 'Raid prep', exact: true }).click();
    await expect.poll(columns).toEqual(['Notes column']);
    await newNote(page);
    await expect.poll(columns).toEqual(['Note column']);
    await page.getByRole('button', { name: 'Back to notes' }).click();
    await expect.poll(columns).toEqual(['Notes column']);
  });

  it('returns to "Add your first game" when the only game is removed', async () => {
    const page = await visitWithFolder();
    await page.getByRole('button', { name: 'Game options' }).click();
    await page.getByRole('menuitem', { name: 'Remove game…' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Remove game & notes' }).click();
    await page.getByRole('heading', { name: 'Add your first game' }).waitFor();
    await expect.poll(() => page.url()).toBe(`${site.origin}/app/`);
  });

  it("keeps a new visitor's game, folder, note and its text across a reload", async () => {
    const page = await visitWithFolder();
    await newNote(page);
    await page.getByLabel('Note title').fill('Site B retake');
    const editor = page.locator('.tavrel-prose');
    await editor.click();
    await page.keyboard.type('Smoke CT, flash short, plant default');
    // The note row shows the body's first line once the cache holds it.
    await page.locator('.ws-note-row .ws-note-line', { hasText: 'Smoke CT, flash short, plant default' }).waitFor();
    await expect.poll(() => noteTitles(page)).toEqual(['Site B retake']);

    await page.reload();
    await page.locator('.tavrel-prose', { hasText: 'Smoke CT, flash short, plant default' }).waitFor();
    expect(await page.getByLabel('Note title').inputValue()).toBe('Site B retake');
    expect(await page.getByRole('button', { name: 'Raid prep', exact: true }).getAttribute('aria-current')).toBe(
      'true',
    );
    await page.getByRole('heading', { name: 'Valorant' }).waitFor();
  });

  it('keeps a title typed just before the page is left', async () => {
    const page = await visitWithFolder();
    await newNote(page);
    // Left at once, inside the pause before a typed title is stored.
    await page.getByLabel('Note title').fill('Retake B');
    await page.reload();
    await expect.poll(() => page.getByLabel('Note title').inputValue()).toBe('Retake B');
    await expect.poll(() => noteTitles(page)).toEqual(['Retake B']);
    await expect.poll(() => page.evaluate(() => localStorage.getItem('tavrel.unsavedTitles'))).toBeNull();
  });

  it('deletes a folder from its drawer only after confirmation', async () => {
    const page = await visitWithFolder();
    await page.getByRole('button', { name: 'Settings for Raid prep' }).click();
    const drawer = page.getByRole('dialog');
    expect(await drawer.getByRole('tab', { name: 'General' }).getAttribute('aria-selected')).toBe('true');
    await drawer.getByRole('button', { name: 'Use 🐉 as icon' }).click();
    await page.getByRole('heading', { name: '🐉 Raid prep' }).waitFor();

    await drawer.getByRole('button', { name: 'Delete folder…' }).click();
    await drawer.getByRole('button', { name: 'Yes, delete everything' }).click();
    await drawer.waitFor({ state: 'detached' });
    await page.getByRole('heading', { name: 'No folders yet' }).waitFor();
    expect(query(page).get('f')).toBeNull();
  });

  it('explains sharing and the overlay to a guest in the browser', async () => {
    const page = await visitWithFolder();
    await page.getByRole('button', { name: 'Settings for Raid prep' }).click();
    const drawer = page.getByRole('dialog');
    await drawer.getByRole('tab', { name: 'Members & sharing' }).click();
    await drawer.getByText('Share this folder with your squad').waitFor();
    // No accounts in this build: no sign-up link.
    expect(await drawer.getByRole('link', { name: 'Create free account' }).count()).toBe(0);

    await drawer.getByRole('tab', { name: 'Overlay' }).click();
    await drawer.getByText('The desktop app detects when Valorant is running', { exact: false }).waitFor();
    expect(await drawer.getByRole('link', { name: 'Get the desktop app' }).getAttribute('href')).toBe('/download/');
    await page.keyboard.press('Escape');
    await drawer.waitFor({ state: 'detached' });

    // The chosen tab stays chosen for the page's life.
    await page.getByRole('button', { name: 'Settings for Raid prep' }).click();
    expect(await page.getByRole('tab', { name: 'Overlay' }).getAttribute('aria-selected')).toBe('true');
  });

  it('gives a viewer a read-only note without "New note" or delete', async () => {
    const page = await visitWithFolder();
    await newNote(page);
    await page.locator('.tavrel-prose').click();
    await page.keyboard.type('Hold A long');
    await page.locator('.ws-note-line', { hasText: 'Hold A long' }).waitFor();
    // The sync engine would bring this role down from a shared folder.
    await page.evaluate(
      () =>
        new Promise<void>((done, fail) => {
          const open = indexedDB.open('tavrel-guest');
          open.onsuccess = () => {
            const store = open.result.transaction('folders', 'readwrite').objectStore('folders');
            const cursor = store.openCursor();
            cursor.onsuccess = () => {
              if (!cursor.result) return;
              cursor.result.update({ ...cursor.result.value, role: 'viewer', ownerId: 'someone-else' });
              cursor.result.continue();
            };
            store.transaction.oncomplete = () => {
              open.result.close();
              done();
            };
            store.transaction.onerror = () => fail(store.transaction.error);
          };
        }),
    );
    await page.reload();
    await page.getByText('View only · edited', { exact: false }).waitFor();
    expect(await page.getByRole('button', { name: 'New note' }).count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Delete note' }).count()).toBe(0);
    expect(await page.getByTitle('You can view this folder').textContent()).toBe('Viewer');
    expect(await page.getByLabel('Note title').getAttribute('readonly')).not.toBeNull();
    await page.locator('.tavrel-prose', { hasText: 'Hold A long' }).waitFor();
    expect(await page.locator('.tavrel-prose').getAttribute('contenteditable')).toBe('false');
    expect(await page.getByRole('img', { name: 'Shared with you' }).count()).toBe(1);

    await page.getByRole('button', { name: 'Settings for Raid prep' }).click();
    await page
      .getByRole('dialog')
      .getByText('Shared with you as Viewer. Only folder admins can rename or delete it.')
      .waitFor();
    expect(await page.getByRole('dialog').getByLabel('Folder name').count()).toBe(0);
  });

  it('names the guest in the account menu', async () => {
    const page = await visit();
    await page.getByRole('button', { name: 'Account' }).click();
    const menu = page.getByRole('menu');
    await menu.getByText('Notes saved on this device only').waitFor();
    expect(await menu.getByText('Accounts not configured').count()).toBe(1);
    expect(await menu.getByRole('menuitem', { name: 'Settings' }).getAttribute('href')).toBe('/app/settings/');
    expect(await page.getByTestId('sync-line').textContent()).toBe('Saved on this device only');
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
  });
});

describe("a browser that won't keep the notes", () => {
  it('explains blocked site data instead of loading forever', async () => {
    const context = await site.newVisitor();
    // What Chromium does where site data is blocked: the database API refuses at once.
    await context.addInitScript(() => {
      IDBFactory.prototype.open = () => {
        throw new DOMException('access to the Indexed Database API is denied in this context.', 'SecurityError');
      };
    });
    const page = await context.newPage();
    await page.goto(`${site.origin}/app/`);
    const alert = page.getByRole('alert');
    await alert.waitFor();
    expect(await alert.innerText()).toMatch(/^Notes can't be stored in this browser\n.*allow site data/s);
    expect(await page.getByRole('status', { name: 'Loading' }).count()).toBe(0);
  });

  it('says a change was not saved when the storage is full, and never calls it saved', async () => {
    const page = await visitWithFolder();
    await newNote(page);
    await expect.poll(() => page.getByTestId('sync-line').innerText()).toBe('Saved on this device only');
    // The browser's answer to a write that does not fit (headless Chromium
    // does not apply a quota override to a visitor's context).
    await page.evaluate(() => {
      for (const method of ['put', 'add'] as const) {
        IDBObjectStore.prototype[method] = () => {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        };
      }
    });
    await page.getByLabel('Note title').fill('Too big to keep');
    const alert = page.getByRole('alert');
    await alert.waitFor();
    expect(await alert.innerText()).toMatch(/^Your latest changes were not saved\n.*storage for Tavrel is full/s);
    expect(await page.getByTestId('sync-line').innerText()).toBe('Not saved');
    expect((await storedRows(page, 'notes')).map((note) => note.title)).not.toContain('Too big to keep');
  });
});
