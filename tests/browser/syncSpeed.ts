// Speed of the sync engine in headless Chromium against the local cloud
// service: a new device pulling 5,000 notes into an empty cache (beside one
// REST read of the same rows and the same rows stored alone into an empty
// cache, in the same run), one run uploading 1,000 new
// notes, one uploading edits of 1,000 notes already in the cloud, and the time from a write on one device to its arrival on another
// of the same account through the realtime trigger.  Run: npm run bench:sync
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { signedInUser, startLocalService, TEST_PASSWORD } from '../../cloud/tests/service-harness';
import { percentile, summary } from './benchStats';
import { openPageSite } from './harness';

const NOTES = 5000;
const FOLDERS = 10;
const INSERT_BATCH = 500;
const PULL_RUNS = 6;
const PUSH_NOTES = 1000;
const PUSH_RUNS = 3;
const ARRIVALS = 20;
const WIDTH = 52;

function rawRead(page: Page): Promise<{ ms: number; notes: number }> {
  return page.evaluate((rows) => window.syncBench.rawRead(rows), NOTES);
}

function storeOnly(page: Page): Promise<{ ms: number; notes: number }> {
  return page.evaluate((rows) => window.syncBench.storeOnly(rows), NOTES);
}

function pullIntoEmptyCache(page: Page): Promise<{ ms: number; notes: number }> {
  return page.evaluate(() => window.syncBench.pullIntoEmptyCache());
}

async function main(): Promise<void> {
  const service = await startLocalService();
  const site = await openPageSite(resolve(import.meta.dirname, 'pages', 'sync')).catch(async (error) => {
    await service.stop();
    throw error;
  });
  try {
    const user = await signedInUser(service, 'bench');
    const game = (await user.sb.from('games').select('id').eq('slug', 'valorant').single()).data!.id;
    await user.sb.from('user_games').insert({ user_id: user.id, game_id: game, sort_order: 0 });
    const folderIds = Array.from({ length: FOLDERS }, () => crypto.randomUUID());
    await user.sb
      .from('folders')
      .insert(folderIds.map((id, i) => ({ id, game_id: game, owner_id: user.id, name: `Folder ${i}` })));
    for (let start = 0; start < NOTES; start += INSERT_BATCH) {
      const rows = Array.from({ length: INSERT_BATCH }, (_, i) => ({
        folder_id: folderIds[(start + i) % FOLDERS],
        title: `Note ${start + i}`,
        created_by: user.id,
        content_text: `Plain text of note ${start + i}. `.repeat(20),
      }));
      const answer = await user.sb.from('notes').insert(rows);
      if (answer.error) throw answer.error;
    }

    const devices: Page[] = [];
    for (let i = 0; i < 2; i++) {
      const page = await (await site.browser.context.browser()!.newContext()).newPage();
      await page.goto(site.origin);
      await page.waitForFunction(() => document.title === 'ready');
      await page.evaluate(
        ([endpoint, key, email, password]) => window.syncBench.signIn(endpoint, key, email, password),
        [service.endpoint, service.publishableKey, user.email, TEST_PASSWORD],
      );
      devices.push(page);
    }
    const [one, two] = devices;

    const pulls: number[] = [];
    const reads: number[] = [];
    const stores: number[] = [];
    for (let run = 0; run < PULL_RUNS; run++) {
      // Alternating which goes first, so that neither always meets the
      // service's caches warmed by the other.
      let read, pull;
      if (run % 2 === 0) {
        read = await rawRead(one);
        pull = await pullIntoEmptyCache(one);
      } else {
        pull = await pullIntoEmptyCache(one);
        read = await rawRead(one);
      }
      const store = await storeOnly(one);
      if (pull.notes !== NOTES || read.notes !== NOTES || store.notes !== NOTES)
        throw new Error(`read ${read.notes}, pulled ${pull.notes} and stored ${store.notes} notes`);
      reads.push(read.ms);
      pulls.push(pull.ms);
      stores.push(store.ms);
    }

    const pushes: number[] = [];
    for (let run = 0; run < PUSH_RUNS; run++) {
      const push = await one.evaluate((count) => window.syncBench.pushNewNotes(count), PUSH_NOTES);
      if (push.pending !== 0) throw new Error(`${push.pending} rows left after the push`);
      pushes.push(push.ms);
    }

    const edits: number[] = [];
    for (let run = 0; run < PUSH_RUNS; run++) {
      const push = await one.evaluate((count) => window.syncBench.pushEditedNotes(count), PUSH_NOTES);
      if (push.pending !== 0) throw new Error(`${push.pending} rows left after the push`);
      edits.push(push.ms);
    }

    await one.evaluate(() => window.syncBench.startDevice());
    await two.evaluate(() => window.syncBench.startDevice());
    const noteId = await one.evaluate(() => window.syncBench.firstNoteId());
    const arrivals: number[] = [];
    for (let i = 0; i < ARRIVALS; i++) {
      const text = `edit ${i}`;
      const seen = two.evaluate(([id, body]) => window.syncBench.arrival(id, body), [noteId, text]);
      const wrote = await one.evaluate(([id, body]) => window.syncBench.write(id, body), [noteId, text]);
      arrivals.push((await seen) - wrote);
    }

    const version = site.browser.context.browser()?.version() ?? 'Chromium';
    console.log(
      `Tavrel sync benchmark, ${version}, headless, local cloud service: ${NOTES} notes in ${FOLDERS} folders`,
    );
    console.log(summary(`pull of ${NOTES} notes into an empty cache (one run)`, pulls, reads, WIDTH));
    console.log(summary(`  baseline: one REST read of the same ${NOTES} rows`, reads, undefined, WIDTH));
    // On a busy machine the two medians can come from different moments; a
    // pull beside the read of its own turn cancels most of that.
    const turns = pulls.map((pull, run) => pull / reads[run]);
    console.log(
      `  pull / read of the same turn: median ${percentile(turns, 50).toFixed(2)}x, each ${turns.map((turn) => turn.toFixed(2)).join(' ')}`,
    );
    // The cache's own floor: the pull cannot store the rows faster than this.
    console.log(summary(`  storing them alone in an empty cache (one bulkPut)`, stores, undefined, WIDTH));
    const overStore = pulls.map((pull, run) => pull / stores[run]);
    console.log(
      `  pull / storing alone of the same turn: median ${percentile(overStore, 50).toFixed(2)}x, each ${overStore.map((turn) => turn.toFixed(2)).join(' ')}`,
    );
    console.log(summary(`one run uploading ${PUSH_NOTES} new notes`, pushes, undefined, WIDTH));
    console.log(summary(`one run uploading edits of ${PUSH_NOTES} synced notes`, edits, undefined, WIDTH));
    console.log(summary("write on one device -> in the other's cache", arrivals, undefined, WIDTH));
    console.log('  (includes the 800 ms pause after an edit and the 300 ms after a realtime change)');
  } finally {
    await site.close();
    await service.stop();
  }
}

void main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
