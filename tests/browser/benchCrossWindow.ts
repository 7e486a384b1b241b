// Benchmark in real headless Chromium: a write in one page until the other
// page's live query delivers it (writes paced, and back to back), beside a
// bare BroadcastChannel round trip measured in the same run; and the time to
// open a note document that has 5,000 stored updates.
// Run: npm run bench:cross-window
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { summary } from './benchStats';
import { CROSS_ORIGIN_ISOLATED, openPageSite } from './harness';

const WRITES = 200;
const WARM_UP_WRITES = 20;
const STORED_UPDATES = 5000;
const OPEN_RUNS = 5;
/**
 * Writes back to back measure how a write queues behind the other page's
 * re-read of the write before; a pause like one between a player's actions
 * lets both pages settle, so each write's own delivery is what is timed.
 */
const PAUSE_MS = 30;

async function openWindow(site: Awaited<ReturnType<typeof openPageSite>>): Promise<Page> {
  const page = await site.browser.context.newPage();
  await page.goto(`${site.origin}/`);
  await page.waitForFunction(() => window.tavrelData !== undefined);
  if (!(await page.evaluate(() => crossOriginIsolated)))
    throw new Error('The page is not isolated: its clock is too coarse');
  return page;
}

/** One series of writes, in milliseconds. */
export interface WriteSeries {
  delivery: number[];
  commit: number[];
  channelRoundTrip: number[];
}

/** What one run measures, in milliseconds. */
export interface CrossWindowFigures {
  version: string;
  /** Each write after a pause: the delivery a player meets. */
  paced: WriteSeries;
  backToBack: WriteSeries;
  opens: number[];
}

export async function measureCrossWindow(): Promise<CrossWindowFigures> {
  const site = await openPageSite(resolve(import.meta.dirname, 'pages', 'data'), {
    responseHeaders: CROSS_ORIGIN_ISOLATED,
  });
  try {
    const writer = await openWindow(site);
    const reader = await openWindow(site);
    // Each series in a folder of its own, so both write into folders of the same sizes.
    const series = async (name: string, pauseMs: number) => {
      const folderId = await writer.evaluate((folder) => window.tavrelData.addGameWithFolder('Bench', folder), name);
      await reader.evaluate((id) => window.tavrelData.crossWindowBench.startReader(id), folderId);
      const writes = (count: number) =>
        writer.evaluate(([id, n, pause]) => window.tavrelData.crossWindowBench.runWriter(id, n, pause), [
          folderId,
          count,
          pauseMs,
        ] as const);
      await writes(WARM_UP_WRITES);
      return writes(WRITES);
    };
    const paced = await series('Paced', PAUSE_MS);
    const backToBack = await series('Back to back', 0);
    const opens = await writer.evaluate(([count, runs]) => window.tavrelData.openTimeBench(count, runs), [
      STORED_UPDATES,
      OPEN_RUNS,
    ] as const);
    const version = site.browser.context.browser()?.version() ?? 'Chromium';
    return { version, paced, backToBack, opens };
  } finally {
    await site.close();
  }
}

export const PACED_LABEL = `writes ${PAUSE_MS} ms apart`;
export const OPEN_LABEL = `open note with ${STORED_UPDATES} stored updates`;

async function main(): Promise<void> {
  const run = await measureCrossWindow();
  console.log(`Tavrel web data benchmark, ${run.version}, headless`);
  for (const [label, series] of [
    [PACED_LABEL, run.paced],
    ['writes back to back', run.backToBack],
  ] as const) {
    console.log(label);
    console.log(summary('  write -> other page live query delivers', series.delivery));
    console.log(summary('    of which the write until committed', series.commit));
    console.log(summary('  BroadcastChannel round trip (same run)', series.channelRoundTrip));
  }
  console.log(summary(OPEN_LABEL, run.opens));
}

if (resolve(process.argv[1] ?? '') === import.meta.filename) await main();
