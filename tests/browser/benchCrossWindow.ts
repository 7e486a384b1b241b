// Benchmark in real headless Chromium: a write in one page until the other
// page's live query delivers it, beside a bare BroadcastChannel round trip
// measured in the same run; and the time to open a note document that has
// 5,000 stored updates.  Run: npm run bench:cross-window
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { summary } from './benchStats';
import { openPageSite } from './harness';

const WRITES = 200;
const WARM_UP_WRITES = 20;
const STORED_UPDATES = 5000;
const OPEN_RUNS = 5;

async function openWindow(site: Awaited<ReturnType<typeof openPageSite>>): Promise<Page> {
  const page = await site.browser.context.newPage();
  await page.goto(`${site.origin}/`);
  await page.waitForFunction(() => window.tavrelData !== undefined);
  return page;
}

/** What one run measures, in milliseconds. */
export interface CrossWindowFigures {
  version: string;
  delivery: number[];
  commit: number[];
  channelRoundTrip: number[];
  opens: number[];
}

export async function measureCrossWindow(): Promise<CrossWindowFigures> {
  const site = await openPageSite(resolve(import.meta.dirname, 'pages', 'data'));
  try {
    const writer = await openWindow(site);
    const reader = await openWindow(site);
    const folderId = await writer.evaluate(() => window.tavrelData.addGameWithFolder('Bench', 'Bench'));
    await reader.evaluate((id) => window.tavrelData.crossWindowBench.startReader(id), folderId);
    await writer.evaluate(([id, count]) => window.tavrelData.crossWindowBench.runWriter(id, count), [
      folderId,
      WARM_UP_WRITES,
    ] as const);
    const run = await writer.evaluate(([id, count]) => window.tavrelData.crossWindowBench.runWriter(id, count), [
      folderId,
      WRITES,
    ] as const);
    const opens = await writer.evaluate(([count, runs]) => window.tavrelData.openTimeBench(count, runs), [
      STORED_UPDATES,
      OPEN_RUNS,
    ] as const);
    const version = site.browser.context.browser()?.version() ?? 'Chromium';
    return { version, ...run, opens };
  } finally {
    await site.close();
  }
}

export const OPEN_LABEL = `open note with ${STORED_UPDATES} stored updates`;

async function main(): Promise<void> {
  const run = await measureCrossWindow();
  console.log(`Tavrel web data benchmark, ${run.version}, headless`);
  console.log(summary('write -> other page live query delivers', run.delivery));
  console.log(summary('  of which the write until committed', run.commit));
  console.log(summary('BroadcastChannel round trip (same run)', run.channelRoundTrip));
  console.log(summary(OPEN_LABEL, run.opens));
}

if (resolve(process.argv[1] ?? '') === import.meta.filename) await main();
