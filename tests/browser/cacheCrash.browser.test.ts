import { describe, expect, it } from 'vitest';
import type { BrowserContext, Locator, Page } from 'playwright-core';
import { seededRandom } from '../../web/data/seededRandom';
import { titleFieldValue } from '../../web/workspace/notes/noteText';
import { accountButton, useCloudSite, type CloudUser } from './cloudSite';
import { killableProfile, type KillableProfile, type KillTarget } from './killableProfile';
import { ARRIVAL_MS, addGame, newFolder, newNote, query } from './workspaceSteps';

// The page's cache in IndexedDB and the notes' documents when the page dies
// mid-work: its renderer or the whole browser is killed with SIGKILL during
// typing and during the move of guest notes into an account, and the browser
// is started again on the same profile. TAVREL_KILLS sets the kills per test
// (a long run: TAVREL_KILLS=100); TAVREL_KILL_SEED replays a run.
const cloud = useCloudSite();
const KILLS = process.env.TAVREL_KILLS ? Number(process.env.TAVREL_KILLS) : undefined;
const TYPING_KILLS = KILLS ?? 4;
const MOVE_KILLS = KILLS ?? 2;
const SEED = Number(process.env.TAVREL_KILL_SEED ?? Date.now() % 2 ** 31);
const GUEST_CACHE = 'tavrel-guest';

/** A write of a row the browser reported committed to the page. */
interface Commit {
  db: string;
  store: string;
  row: { id: string; title?: string; body?: string };
}

/**
 * Reports every note, folder and game row whose transaction the browser
 * reported complete: the point where the cache's writes resolve. Runs in the
 * page before its own scripts.
 */
function watchCommits(): void {
  const watched = new Set(['notes', 'folders', 'games']);
  const report = (commit: Commit) =>
    (window as unknown as { reportCommitted(commit: Commit): Promise<void> }).reportCommitted(commit);
  for (const method of ['put', 'add'] as const) {
    const original = IDBObjectStore.prototype[method];
    IDBObjectStore.prototype[method] = function (this: IDBObjectStore, value: unknown, key?: IDBValidKey) {
      const request = key === undefined ? original.call(this, value) : original.call(this, value, key);
      if (watched.has(this.name)) {
        const { id, title, body } = value as Commit['row'];
        const commit = {
          db: this.transaction.db.name,
          store: this.name,
          row: { id, title, body },
        };
        this.transaction.addEventListener('complete', () => void report(commit).catch(() => {}));
      }
      return request;
    };
  }
}

/** The commits reported so far, and waits for the next ones; waits end with a kill. */
class CommitLog {
  readonly all: Commit[] = [];
  private waiters = new Set<() => void>();
  private stopped = false;

  add(commit: Commit): void {
    this.all.push(commit);
    this.waiters.forEach((wake) => wake());
  }

  /** Resolves once a commit matches, or when the page was killed meanwhile. */
  async until(matches: (commit: Commit) => boolean): Promise<void> {
    while (!this.stopped && !this.all.some(matches)) {
      await new Promise<void>((wake) => {
        const once = () => {
          this.waiters.delete(once);
          wake();
        };
        this.waiters.add(once);
      });
    }
  }

  stop(): void {
    this.stopped = true;
    this.waiters.forEach((wake) => wake());
  }

  resume(): void {
    this.stopped = false;
  }

  /** The last committed value of a note's field since `from`. */
  lastNoteField(noteId: string, field: 'title' | 'body', from: number): string | undefined {
    const value = this.all
      .slice(from)
      .filter((commit) => isNoteCommit(commit, noteId))
      .at(-1)?.row[field];
    return value === undefined ? undefined : plain(value);
  }
}

const isNoteCommit = (commit: Commit, noteId: string) =>
  commit.db === GUEST_CACHE && commit.store === 'notes' && commit.row.id === noteId;

function startBrowser(profile: KillableProfile, commits: CommitLog): Promise<BrowserContext> {
  return profile.start(async (context) => {
    await context.exposeBinding('reportCommitted', (_source, commit: Commit) => commits.add(commit));
    await context.addInitScript(watchCommits);
  });
}

/** Every row of one store of a database, read straight from IndexedDB. */
function storedRows(page: Page, db: string, store: string): Promise<Record<string, unknown>[]> {
  return page.evaluate(
    async ({ db, store }) => {
      // Opening a database that does not exist would make an empty one.
      if (!(await indexedDB.databases()).some((listed) => listed.name === db)) return [];
      return new Promise<Record<string, unknown>[]>((done, fail) => {
        const open = indexedDB.open(db);
        open.onerror = () => fail(open.error);
        open.onsuccess = () => {
          if (!open.result.objectStoreNames.contains(store)) {
            open.result.close();
            return done([]);
          }
          const request = open.result.transaction(store).objectStore(store).getAll();
          request.onsuccess = () => {
            open.result.close();
            done(request.result as Record<string, unknown>[]);
          };
          request.onerror = () => fail(request.error);
        };
      });
    },
    { db, store },
  );
}

async function storedNote(page: Page, db: string, noteId: string): Promise<Record<string, unknown>> {
  const [note] = (await storedRows(page, db, 'notes')).filter((row) => row.id === noteId);
  return note;
}

const live = (rows: Record<string, unknown>[]) => rows.filter((row) => row.deletedAt === null);

/** The workspace has opened its cache: neither the store's failure notice nor a spinner is shown. */
async function expectCacheOpen(page: Page): Promise<void> {
  // Also behind the offer to move guest notes, which hides the page from the accessibility tree.
  const shown = { includeHidden: true };
  await page
    .getByRole('navigation', { name: 'Games', ...shown })
    .or(page.getByRole('heading', { name: 'Add your first game', ...shown }))
    .waitFor({ state: 'attached' });
  expect(await page.getByText("Notes can't be stored in this browser").count()).toBe(0);
  expect(await page.getByRole('status', { name: 'Loading', exact: true }).count()).toBe(0);
}

/** Opens a note and waits for its document to load into the editor; answers the editor's text. */
async function openNote(page: Page, where: { g: string; f: string; n: string }): Promise<string> {
  await page.goto(`${cloud.origin}/app/?${new URLSearchParams(where)}`);
  await expectCacheOpen(page);
  const editor = page.getByLabel('Note content');
  await editor.waitFor();
  expect(await page.getByRole('status', { name: 'Loading note' }).count()).toBe(0);
  return (await editor.textContent()) ?? '';
}

/**
 * A kill of the renderer or the browser, aimed now; firing it kills and
 * answers a fresh page of the browser on the same profile.
 */
async function aimKill(profile: KillableProfile, commits: CommitLog, target: KillTarget): Promise<() => Promise<Page>> {
  const kill = await profile.aim(target);
  return async () => {
    await kill();
    const context = target === 'renderer' ? profile.context : await startBrowser(profile, commits);
    for (const crashed of context.pages()) await crashed.close();
    return context.newPage();
  };
}

/**
 * Runs the steps until the page dies under them: the kill comes `delayMs`
 * after step `killAt` starts (or after the last step). A step failing before
 * the kill fails the test.
 */
async function killDuring(
  commits: CommitLog,
  steps: (() => Promise<unknown>)[],
  killAt: number,
  delayMs: number,
  kill: () => Promise<Page>,
): Promise<Page> {
  let killed = false;
  let failure: { error: unknown } | null = null;
  let reached!: () => void;
  const killStep = new Promise<void>((done) => (reached = done));
  const running = (async () => {
    for (const [index, step] of steps.entries()) {
      if (index === killAt) reached();
      await step();
    }
  })().then(
    () => reached(),
    (error: unknown) => {
      reached();
      if (!killed) failure = { error };
    },
  );
  await killStep;
  // A random moment inside the burst: the kill point, not a wait for a condition.
  if (!failure) await new Promise((done) => setTimeout(done, delayMs));
  killed = true;
  commits.stop();
  const page = await kill();
  await running;
  commits.resume();
  if (failure) throw (failure as { error: unknown }).error;
  return page;
}

/** Spaces as typed into the editor may come back as no-break spaces. */
const plain = (text: string) => text.replace(/\u00a0/g, ' ');

/**
 * Steps that replace a field's text with `text` word by word, waiting after
 * some words until `committed` says the text so far was stored.
 */
function typingSteps(
  page: Page,
  field: Locator,
  text: string,
  random: () => number,
  committed: (typed: string) => Promise<void>,
): (() => Promise<unknown>)[] {
  const parts = text.split(' ');
  const steps: (() => Promise<unknown>)[] = [
    async () => {
      await field.click();
      await page.keyboard.press('Control+A');
    },
  ];
  parts.forEach((word, index) => {
    steps.push(() => page.keyboard.type(index === 0 ? word : ` ${word}`));
    if (random() < 0.5) steps.push(() => committed(parts.slice(0, index + 1).join(' ')));
  });
  return steps;
}

interface Workspace {
  profile: KillableProfile;
  commits: CommitLog;
  /** The workspace with Valorant added and one folder selected. */
  page: Page;
}

/** Runs `use` on a new kept profile whose workspace has one folder; the profile is removed after it. */
async function withFolder(folder: string, use: (workspace: Workspace) => Promise<void>): Promise<void> {
  const profile = await killableProfile();
  const commits = new CommitLog();
  try {
    const page = await (await startBrowser(profile, commits)).newPage();
    await page.goto(`${cloud.origin}/app/`);
    await addGame(page, 'Valorant');
    await newFolder(page, folder);
    await use({ profile, commits, page });
  } finally {
    await profile.remove();
  }
}

describe('the notes cache when the page is killed', () => {
  it(
    'keeps every committed title and text through kills of the renderer and the browser during typing',
    async () => {
      const random = seededRandom(SEED);
      await withFolder('Raid prep', async ({ profile, commits, page: first }) => {
        let page = first;
        const notes: { g: string; f: string; n: string }[] = [];
        for (const title of ['Boss route', 'Loot']) {
          await newNote(page, title);
          const where = query(page);
          notes.push({
            g: where.get('g')!,
            f: where.get('f')!,
            n: where.get('n')!,
          });
          // Each round starts from titles in the store.
          await commits.until((commit) => isNoteCommit(commit, where.get('n')!) && commit.row.title === title);
        }
        for (let round = 0; round < TYPING_KILLS; round++) {
          const context = `seed ${SEED}, round ${round}`;
          const note = notes[Math.floor(random() * notes.length)];
          const textBefore = await openNote(page, note);
          const titleBefore = (await storedNote(page, GUEST_CACHE, note.n)).title as string;
          const title = `Round ${round} ${words(random, 4)}`;
          const text = `Text ${round} ${words(random, 6)}`;
          const from = commits.all.length;
          const stored = (field: 'title' | 'body') => (typed: string) =>
            commits.until((commit) => isNoteCommit(commit, note.n) && plain(commit.row[field] ?? '') === typed);
          const steps = [
            ...typingSteps(page, page.getByLabel('Note title'), title, random, stored('title')),
            ...typingSteps(page, page.getByLabel('Note content'), text, random, stored('body')),
          ];
          const kill = await aimKill(profile, commits, round % 2 === 0 ? 'renderer' : 'browser');
          page = await killDuring(commits, steps, Math.floor(random() * steps.length), random() * 300, kill);

          const textAfter = await openNote(page, note);
          const titleAfter = (await storedNote(page, GUEST_CACHE, note.n)).title as string;
          const committedTitle = commits.lastNoteField(note.n, 'title', from);
          const committedText = commits.lastNoteField(note.n, 'body', from);
          // What was typed is kept up to the last commit at least, and nothing else appears.
          expect(titleAfter === titleBefore || title.startsWith(titleAfter), context).toBe(true);
          if (committedTitle !== undefined) expect(titleAfter.startsWith(committedTitle), context).toBe(true);
          expect(await page.getByLabel('Note title').inputValue(), context).toBe(titleFieldValue(titleAfter));
          expect(textAfter === textBefore || text.startsWith(plain(textAfter)), context).toBe(true);
          // The stored text is written after the document, so the document holds at least that much; a
          // title's write carries the text stored before the round, which the document has since replaced.
          if (committedText !== undefined && text.startsWith(committedText)) {
            expect(plain(textAfter).startsWith(committedText), context).toBe(true);
          }
        }
      });
    },
    60_000 + TYPING_KILLS * 45_000,
  );

  it(
    'moves guest notes into the account once, with their documents, through kills during the move',
    async () => {
      const random = seededRandom(SEED + 1);
      for (let round = 0; round < MOVE_KILLS; round++) {
        const context = `seed ${SEED}, round ${round}`;
        await withFolder('Agents', async ({ profile, commits, page: first }) => {
          let page = first;
          const notes = [
            {
              title: 'Sova lineups',
              text: `Recon ${words(random, 5)}`,
              id: '',
            },
            {
              title: 'Viper walls',
              text: `Toxin ${words(random, 5)}`,
              id: '',
            },
          ];
          for (const note of notes) {
            await newNote(page, note.title);
            note.id = query(page).get('n')!;
            await page.getByLabel('Note content').click();
            await page.keyboard.type(note.text);
            await commits.until(
              (commit) =>
                isNoteCommit(commit, note.id) &&
                commit.row.title === note.title &&
                plain(commit.row.body!) === note.text,
            );
          }
          const user = await cloud.createUser({ name: `Rook ${round}` });
          await cloud.signInThroughPage(page, user);
          await page.waitForURL((url) => url.pathname === '/app/');
          const steps = [
            () => page.getByRole('button', { name: 'Move to my account' }).click(),
            () => commits.until((commit) => commit.db === userCacheName(user) && commit.store === 'notes'),
            () => page.getByRole('dialog').waitFor({ state: 'detached' }),
            () => footer(page, 'Synced').waitFor({ timeout: ARRIVAL_MS }),
          ];
          const kill = await aimKill(profile, commits, round % 2 === 0 ? 'renderer' : 'browser');
          // The first kill comes as the copied rows are stored, before the documents follow; the others anywhere.
          const [killAt, delayMs] = round === 0 ? [2, 0] : [Math.floor(random() * steps.length), random() * 300];
          page = await killDuring(commits, steps, killAt, delayMs, kill);
          await finishMove(page, user, context);

          const cache = userCacheName(user);
          expect(live(await storedRows(page, GUEST_CACHE, 'games')), context).toEqual([]);
          const cloudGame = (await user.api.from('games').select('id').eq('slug', 'valorant').single()).data!.id;
          const games = live(await storedRows(page, cache, 'games'));
          expect(
            games.map((game) => game.id),
            context,
          ).toEqual([cloudGame]);
          const folders = live(await storedRows(page, cache, 'folders'));
          expect(
            folders.map((folder) => [folder.name, folder.gameId]),
            context,
          ).toEqual([['Agents', cloudGame]]);
          const folderId = folders[0].id as string;
          const stored = live(await storedRows(page, cache, 'notes'));
          const expected = notes.map((note) => ({
            id: note.id,
            folderId,
            title: note.title,
          }));
          const shape = (rows: Record<string, unknown>[]) =>
            rows
              .map(({ id, folderId, title }) => ({ id, folderId, title }))
              .sort((a, b) => (a.title as string).localeCompare(b.title as string));
          expect(shape(stored), context).toEqual(expected);
          const uploaded = (await user.api.from('notes').select('id, folder_id, title')).data!;
          expect(
            uploaded
              .map((row) => ({
                id: row.id,
                folderId: row.folder_id,
                title: row.title,
              }))
              .sort((a, b) => a.title.localeCompare(b.title)),
            context,
          ).toEqual(expected);
          for (const note of notes) {
            expect(
              plain(
                await openNote(page, {
                  g: cloudGame,
                  f: folderId,
                  n: note.id,
                }),
              ),
              context,
            ).toBe(note.text);
          }
        });
      }
    },
    60_000 + MOVE_KILLS * 120_000,
  );
});

const footer = (page: Page, text: string) => page.getByText(text, { exact: true });

/**
 * Signs the user in again if the kill lost the session; answers the offer to
 * move guest notes when none had reached the account yet, and otherwise
 * expects the interrupted move to finish by itself, without asking again.
 */
async function finishMove(page: Page, user: CloudUser, context: string): Promise<void> {
  await page.goto(`${cloud.origin}/app/`);
  await expectCacheOpen(page);
  const signedIn = await page.evaluate(() => Object.keys(localStorage).some((key) => /^sb-.*-auth-token$/.test(key)));
  if (signedIn) await accountButton(page, user.displayName).waitFor();
  else await cloud.openSignedIn(page, user);
  const cache = userCacheName(user);
  const handled = (await storedRows(page, cache, 'meta')).some((row) => row.key === 'guestImportHandled');
  const imported = live(await storedRows(page, cache, 'notes')).length > 0;
  const guestNotes = async () => live(await storedRows(page, GUEST_CACHE, 'notes')).length;
  if (!handled && !imported && (await guestNotes()) > 0) {
    await page.getByRole('button', { name: 'Move to my account' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
  }
  await expect.poll(guestNotes, { message: context, timeout: ARRIVAL_MS }).toBe(0);
  // The footer still reads "Synced" from a run before the move until the
  // engine's next run: the move is up once nothing in the cache waits.
  const waiting = async () => {
    let rows = (await storedRows(page, cache, 'pendingY')).length;
    for (const store of ['games', 'folders', 'notes'])
      rows += (await storedRows(page, cache, store)).filter((row) => row.dirty === 1).length;
    return rows;
  };
  await expect.poll(waiting, { message: context, timeout: ARRIVAL_MS }).toBe(0);
  await footer(page, 'Synced').waitFor({ timeout: ARRIVAL_MS });
  expect(await page.getByRole('dialog').count(), context).toBe(0);
}

const userCacheName = (user: CloudUser) => `tavrel-u-${user.id}`;

/** `count` short words picked by `random`. */
function words(random: () => number, count: number): string {
  const pool = ['north', 'gate', 'ember', 'quick', 'ward', 'lance', 'moss', 'cinder', 'vault', 'rune'];
  return Array.from({ length: count }, () => pool[Math.floor(random() * pool.length)]).join(' ');
}
