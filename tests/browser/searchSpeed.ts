// Speed of note search in headless Chromium over 5,000 notes of 500 words:
// building the index, keystroke to results in the search dialog (beside a
// plain substring scan of the same notes, measured in the same run), and the
// editor's keystroke latency while the index follows the typed note (beside
// the same page without an index).  Run: npm run bench:search
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { sampleKeystrokes, summary } from './benchStats';
import { openPageSite } from './harness';

const NOTES = 5000;
const WORDS_PER_NOTE = 500;
const BUILD_RUNS = 3;
/** Typed into the note in bursts, with pauses long enough for the text report to reach the cache. */
const BURSTS = 8;
const BURST_KEYS = 20;
const REPORT_PAUSE_MS = 800;
const WIDTH = 52;

/** Keydown in the search box until the result list is no longer busy, painted. */
async function typeSearches(page: Page, queries: string[]): Promise<number[]> {
  await page.evaluate(() => {
    const samples: number[] = [];
    let pendingSince: number | null = null;
    (window as unknown as { samples: number[] }).samples = samples;
    const box = document.querySelector('[role="combobox"]')!;
    const list = document.querySelector('[role="listbox"]')!;
    box.addEventListener('keydown', (event) => {
      pendingSince ??= (event as KeyboardEvent).timeStamp;
    });
    new MutationObserver(() => {
      if (pendingSince === null || list.getAttribute('aria-busy') === 'true') return;
      const start = pendingSince;
      pendingSince = null;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => samples.push(performance.now() - start);
        channel.port2.postMessage(null);
      });
    }).observe(list, { attributes: true, attributeFilter: ['aria-busy'], childList: true, subtree: true });
  });
  const box = page.getByRole('combobox', { name: 'Search notes' });
  for (const query of queries) {
    await box.fill('');
    await box.pressSequentially(query, { delay: 120 });
    await page.waitForTimeout(300);
  }
  return page.evaluate(() => (window as unknown as { samples: number[] }).samples);
}

/** Keydown to the first task after the next frame, per key typed into the open note. */
async function typeIntoNote(page: Page): Promise<number[]> {
  const samples = await sampleKeystrokes(page, '.tavrel-prose');
  await page.locator('.tavrel-prose p').first().click();
  for (let burst = 0; burst < BURSTS; burst++) {
    await page.keyboard.type(' newword'.repeat(BURST_KEYS / 8 + 1).slice(0, BURST_KEYS), { delay: 40 });
    await page.waitForTimeout(REPORT_PAUSE_MS);
  }
  return samples();
}

async function openBench(site: Awaited<ReturnType<typeof openPageSite>>, query: string): Promise<Page> {
  const page = await site.browser.context.newPage();
  await page.goto(`${site.origin}/?${query}`);
  await page.locator('.tavrel-prose').waitFor({ timeout: 120_000 });
  return page;
}

async function main(): Promise<void> {
  const site = await openPageSite(resolve(import.meta.dirname, 'pages', 'search'));
  try {
    const generator = await site.browser.context.newPage();
    await generator.goto(`${site.origin}/?generate=${NOTES}&words=${WORDS_PER_NOTE}`);
    await generator.waitForFunction(() => document.title === 'generated', null, { timeout: 300_000 });
    const builds = await generator.evaluate((runs) => window.searchBench.buildTimes(runs), BUILD_RUNS);
    const words = await generator.evaluate(() => window.searchBench.words(40));
    await generator.close();

    // Real words of the library, typed whole, with a slip, and two at a time.
    const queries = [
      words[3],
      `${words[5]} ${words[9]}`,
      words[12].replace(/^(.)(.)/, '$2$1'),
      words[20].slice(0, 4),
      words[30],
    ];

    const searching = await openBench(site, 'search=1');
    await searching.getByRole('combobox', { name: 'Search notes' }).waitFor();
    const compute = await searching.evaluate(
      (list) => window.searchBench.computeTimes(list),
      queries.flatMap((q) => Array.from(q, (_, i) => q.slice(0, i + 1))),
    );
    const toResults = await typeSearches(searching, queries);
    await searching.keyboard.press('Escape');
    await searching.getByRole('dialog').waitFor({ state: 'detached' });
    const typingWithIndex = await typeIntoNote(searching);
    await searching.close();

    const plain = await openBench(site, 'search=0');
    const typingWithout = await typeIntoNote(plain);
    await plain.close();

    const version = site.browser.context.browser()?.version() ?? 'Chromium';
    console.log(`Tavrel search benchmark, ${version}, headless: ${NOTES} notes of ${WORDS_PER_NOTE} words`);
    console.log(summary('build the index (whole cache)', builds, undefined, WIDTH));
    console.log(summary('index search, per keystroke prefix (compute only)', compute.index, compute.scan, WIDTH));
    console.log(summary('  baseline: substring scan of the same notes', compute.scan, undefined, WIDTH));
    console.log(summary('keystroke in the search box -> results painted', toResults, undefined, WIDTH));
    console.log(summary('editor keystroke -> paint, index following', typingWithIndex, typingWithout, WIDTH));
    console.log(summary('  baseline: same page without an index', typingWithout, undefined, WIDTH));
  } finally {
    await site.close();
  }
}

void main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
