// Speed of live notes in headless Chromium against the local cloud service,
// two users on one shared note: keystroke on one page to paint on the other
// (beside the raw broadcast round trip through the same service, in the same
// run), opening a note of 5,000 uncompacted update rows and the same note after
// compaction, and typing in the shared editor against the frame budget.
// Run: npm run bench:live
import { loadavg } from 'node:os';
import type { SupabaseClient } from '@supabase/supabase-js';
import type { Page } from 'playwright-core';
import * as Y from 'yjs';
import { signedInUser, TEST_PASSWORD } from '../../cloud/tests/service-harness';
import { toByteaHex } from '../../web/data/bytea';
import { noteContent } from '../../web/data/noteDocLayout';
import { percentile, sampleKeystrokes, summary } from './benchStats';
import { openCloudSite, signInOnSite, type CloudSite } from './cloudSite';
import { openSharedNote } from './workspaceSteps';

const ROUND_TRIPS = 60;
const KEYSTROKES = 60;
const TYPED = 200;
const ROWS = 5000;
const ROWS_PER_INSERT = 500;
const CHARACTERS_PER_LINE = 50;
const OPENS = 3;
const FRAME_MS = 16;
const WIDTH = 56;
const GAME = 'Valorant';
const FOLDER = 'Raid prep';
const LIVE_NOTE = 'Live note';
const LONG_NOTE = 'Long log';

type User = Awaited<ReturnType<typeof signedInUser>>;

/** The data of a supabase-js request (none for a write without a select), or its error thrown. */
async function must<T>(request: PromiseLike<{ data: T; error: unknown }>): Promise<NonNullable<T>> {
  const { data, error } = await request;
  if (error) throw new Error(JSON.stringify(error));
  return data as NonNullable<T>;
}

/** The owner's folder with the two notes, shared with the members in their roles; answers the notes' ids. */
async function sharedFolder(owner: User, members: [User, 'editor' | 'viewer'][]): Promise<Record<string, string>> {
  const game = await must(owner.sb.from('games').select('id').eq('slug', 'valorant').single());
  const folder = await must(
    owner.sb.from('folders').insert({ game_id: game.id, owner_id: owner.id, name: FOLDER }).select('id').single(),
  );
  for (const [member, role] of members) {
    const token = await must(owner.sb.rpc('create_invite', { fid: folder.id, invite_role: role }));
    await must(member.sb.rpc('accept_invite', { token }));
  }
  const notes = await must(
    owner.sb
      .from('notes')
      .insert([LIVE_NOTE, LONG_NOTE].map((title) => ({ folder_id: folder.id, title, created_by: owner.id })))
      .select('id, title'),
  );
  return Object.fromEntries(notes.map((note: { id: string; title: string }) => [note.title, note.id]));
}

/** A new browser profile of `user` with the workspace signed in. */
async function openDevice(site: CloudSite, user: User): Promise<Page> {
  const page = await (await site.newVisitor()).newPage();
  await signInOnSite(page, site.origin, { email: user.email, password: TEST_PASSWORD });
  await page.waitForURL((url) => url.pathname === '/app/');
  return page;
}

/** Round trips of a broadcast between two members' clients on a note channel: ping there, pong back. */
async function broadcastRoundTrips(one: SupabaseClient, two: SupabaseClient, noteId: string): Promise<number[]> {
  const config = { config: { private: true, broadcast: { self: false } } };
  const subscribed = (channel: ReturnType<SupabaseClient['channel']>) =>
    new Promise<void>((resolve, reject) =>
      channel.subscribe((status) => {
        if (status === 'SUBSCRIBED') resolve();
        else if (status !== 'CLOSED') reject(new Error(`the channel answered ${status}`));
      }),
    );
  const pongs = new Map<number, () => void>();
  const ping = one
    .channel(`note:${noteId}`, config)
    .on('broadcast', { event: 'pong' }, ({ payload }) => pongs.get((payload as { n: number }).n)?.());
  const echo = two.channel(`note:${noteId}`, config);
  echo.on('broadcast', { event: 'ping' }, ({ payload }) => {
    void echo.send({ type: 'broadcast', event: 'pong', payload });
  });
  await Promise.all([subscribed(ping), subscribed(echo)]);
  const times: number[] = [];
  try {
    for (let n = 0; n < ROUND_TRIPS; n++) {
      const back = new Promise<void>((resolve) => pongs.set(n, resolve));
      const start = performance.now();
      await ping.send({ type: 'broadcast', event: 'ping', payload: { n } });
      await back;
      times.push(performance.now() - start);
    }
  } finally {
    await one.removeChannel(ping);
    await two.removeChannel(echo);
  }
  return times;
}

/**
 * Times from each key pressed on `typist` to the first task after the next
 * frame that shows its character on `watcher`, one key at a time. Both
 * pages read the same machine clock (time origin plus page time).
 */
async function remoteKeystrokes(typist: Page, watcher: Page): Promise<number[]> {
  await typist.evaluate(() => {
    const keys: number[] = [];
    (window as unknown as { liveKeys: number[] }).liveKeys = keys;
    document.addEventListener('keydown', (event) => keys.push(performance.timeOrigin + event.timeStamp), true);
  });
  await watcher.evaluate(() => {
    const editor = document.querySelector('[aria-label="Note content"]')!;
    const paints: number[] = [];
    (window as unknown as { livePaints: number[] }).livePaints = paints;
    // The text's length without the other user's caret label (no named helper: the page has no __name).
    let seen = editor.textContent!.length - (editor.querySelector('.tavrel-caret')?.textContent?.length ?? 0);
    new MutationObserver(() => {
      const now = editor.textContent!.length - (editor.querySelector('.tavrel-caret')?.textContent?.length ?? 0);
      if (now === seen) return;
      seen = now;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => paints.push(performance.timeOrigin + performance.now());
        channel.port2.postMessage(null);
      });
    }).observe(editor, { subtree: true, childList: true, characterData: true });
  });
  await typist.getByLabel('Note content').click();
  for (let n = 1; n <= KEYSTROKES; n++) {
    await typist.keyboard.press(String.fromCharCode(97 + (n % 26)));
    await watcher.waitForFunction(
      (count) => (window as unknown as { livePaints: number[] }).livePaints.length >= count,
      n,
    );
  }
  const keys = await typist.evaluate(() => (window as unknown as { liveKeys: number[] }).liveKeys);
  const paints = await watcher.evaluate(() => (window as unknown as { livePaints: number[] }).livePaints);
  return keys.map((key, i) => paints[i] - key);
}

/** Writes ROWS update rows into the note as typing would, one character per row; answers its last line. */
async function writeLongLog(owner: User, noteId: string): Promise<{ doc: Y.Doc; lastLine: string }> {
  const doc = new Y.Doc();
  const rows: { note_id: string; update: string }[] = [];
  doc.on('update', (update: Uint8Array) => rows.push({ note_id: noteId, update: toByteaHex(update) }));
  let line = new Y.XmlText();
  for (let n = 0; n < ROWS; n++) {
    const character = String.fromCharCode(97 + (n % 26));
    if (n % CHARACTERS_PER_LINE === 0) {
      // A new line comes with its first character in one update.
      doc.transact(() => {
        const paragraph = new Y.XmlElement('paragraph');
        line = new Y.XmlText();
        paragraph.insert(0, [line]);
        noteContent(doc).push([paragraph]);
        line.insert(0, character);
      });
    } else line.insert(line.length, character);
  }
  for (let start = 0; start < rows.length; start += ROWS_PER_INSERT) {
    await must(owner.sb.from('note_updates').insert(rows.slice(start, start + ROWS_PER_INSERT)));
  }
  if (rows.length !== ROWS) throw new Error(`wrote ${rows.length} rows`);
  return { doc, lastLine: line.toString() };
}

/** Opens the long note on a new device of `user` and times, in the page, from the click to its last line shown. */
async function timeOpening(site: CloudSite, user: User, lastLine: string): Promise<number> {
  const page = await openDevice(site, user);
  try {
    await openSharedNote(page, GAME, FOLDER, LIVE_NOTE);
    await page.evaluate(() =>
      document.addEventListener(
        'click',
        () => ((window as unknown as { openClick: number }).openClick = performance.now()),
        { capture: true, once: true },
      ),
    );
    await page.locator('.ws-note-row').filter({ hasText: LONG_NOTE }).click();
    const shown = await page.waitForFunction(
      (text) => {
        const lines = document.querySelectorAll('[aria-label="Note content"] p');
        return lines[lines.length - 1]?.textContent === text && performance.now();
      },
      lastLine,
      { polling: 'raf', timeout: 120_000 },
    );
    const clicked = await page.evaluate(() => (window as unknown as { openClick: number }).openClick);
    return ((await shown.jsonValue()) as number) - clicked;
  } finally {
    await page.context().close();
  }
}

async function main(): Promise<void> {
  const site = await openCloudSite();
  try {
    const { service } = site;
    const [ann, bo, cy] = await Promise.all(['Ann', 'Bo', 'Cy'].map((name) => signedInUser(service, name)));
    const notes = await sharedFolder(ann, [
      [bo, 'editor'],
      [cy, 'viewer'],
    ]);
    const [annPage, boPage] = await Promise.all([ann, bo].map((user) => openDevice(site, user)));
    await Promise.all([annPage, boPage].map((page) => openSharedNote(page, GAME, FOLDER, LIVE_NOTE)));
    await annPage.locator('.ws-peer[title="Bo is here"]').waitFor({ timeout: 60_000 });
    await boPage.locator('.ws-peer[title="Ann is here"]').waitFor({ timeout: 60_000 });

    const roundTrips = await broadcastRoundTrips(ann.sb, bo.sb, notes[LONG_NOTE]);
    const remote = await remoteKeystrokes(annPage, boPage);
    await annPage.keyboard.press('Enter');
    const typing = await sampleKeystrokes(annPage, '[aria-label="Note content"]');
    await annPage.keyboard.type('Kite the adds to the pillar, then swap. '.repeat(5).slice(0, TYPED));
    const local = await typing();
    const version = annPage.context().browser()?.version() ?? 'Chromium';
    await Promise.all([annPage, boPage].map((page) => page.context().close()));

    const { doc, lastLine } = await writeLongLog(ann, notes[LONG_NOTE]);
    const uncompacted: number[] = [];
    for (let run = 0; run < OPENS; run++) uncompacted.push(await timeOpening(site, cy, lastLine));
    const hook = await fetch(`${service.endpoint}/__note_updates/backdate`, {
      method: 'POST',
      headers: { apikey: service.secretKey, 'content-type': 'application/json' },
      body: JSON.stringify({ note_id: notes[LONG_NOTE], seconds: 120 }),
    });
    if (hook.status !== 204) throw new Error(`the service answered ${hook.status} to the backdating`);
    const last = await must(
      ann.sb
        .from('note_updates')
        .select('id')
        .eq('note_id', notes[LONG_NOTE])
        .order('id', { ascending: false })
        .limit(1),
    );
    await must(
      ann.sb.rpc('compact_note', {
        nid: notes[LONG_NOTE],
        state: toByteaHex(Y.encodeStateAsUpdate(doc)),
        upto: last[0].id,
      }),
    );
    const left = await must(ann.sb.from('note_updates').select('id').eq('note_id', notes[LONG_NOTE]));
    if (left.length !== 0) throw new Error(`${left.length} rows left after the compaction`);
    const compacted: number[] = [];
    for (let run = 0; run < OPENS; run++) compacted.push(await timeOpening(site, cy, lastLine));

    const [one, five, fifteen] = loadavg();
    console.log(`Tavrel live notes benchmark, ${version}, headless, local cloud service, two users on one note`);
    console.log(`load average ${one.toFixed(2)} ${five.toFixed(2)} ${fifteen.toFixed(2)}`);
    console.log(summary("keystroke -> paint on the other user's page", remote, roundTrips, WIDTH));
    console.log(summary('  baseline: raw broadcast round trip (supabase-js)', roundTrips, undefined, WIDTH));
    console.log(summary(`open a note of ${ROWS} uncompacted update rows`, uncompacted, compacted, WIDTH));
    console.log(summary('  baseline: the same note after compaction', compacted, undefined, WIDTH));
    console.log(summary('keystroke -> paint, typing in the shared note', local, undefined, WIDTH));
    const p95 = percentile(local, 95);
    console.log(
      `  p95 ${p95.toFixed(2)} ms is ${(p95 / FRAME_MS).toFixed(2)}x the ${FRAME_MS} ms frame budget (${p95 <= FRAME_MS ? 'within' : 'over'})`,
    );
  } finally {
    await site.close();
  }
}

void main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
