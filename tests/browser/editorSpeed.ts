// Speed of the note editor on a large note (20,000 words, 50 checklists, 20
// counters) in headless Chromium: time to open, and keystroke-to-paint latency
// beside the same typing in a bare editable element with the same paragraphs,
// on the 60 Hz frame clock and with frames drawn as soon as they are asked for.
// Run: npx tsx tests/browser/editorSpeed.ts
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { percentile, sampleKeystrokes } from './benchStats';
import { openPageSite, type PageSite } from './harness';

const NOTE = 'big-note';
const OPEN_RUNS = 5;
const KEYSTROKES = 200;

/** Milliseconds from navigation start until every counter of the note is drawn. */
async function timeToOpen(page: Page, url: string): Promise<number> {
  await page.addInitScript(() => {
    // Polled on a short timer: animation frames may be held back while the page loads.
    const timer = setInterval(() => {
      if (document.querySelectorAll('.tavrel-prose [data-counter]').length < 20) return;
      (window as unknown as { openedAt: number }).openedAt = performance.now();
      clearInterval(timer);
    }, 5);
  });
  await page.goto(url);
  await page.waitForFunction(() => 'openedAt' in window, null, { timeout: 120_000 });
  return page.evaluate(() => (window as unknown as { openedAt: number }).openedAt);
}

/** Keydown to the first task after the next frame, per key typed into the middle of the text. */
async function keystrokeLatencies(page: Page, paragraphs = '.tavrel-prose > p'): Promise<number[]> {
  const samples = await sampleKeystrokes(page, null);
  const middle = page.locator(paragraphs).nth(250);
  await middle.scrollIntoViewIfNeeded();
  await middle.click();
  await page.keyboard.press('End');
  await page.keyboard.type('x'.repeat(KEYSTROKES), { delay: 40 });
  await page.waitForTimeout(200);
  return samples();
}

/**
 * The same keys typed into a bare editable element holding the note's
 * paragraphs as plain text: what the browser alone costs, frame clock
 * included, in the same run.
 */
async function bareLatencies(page: Page, paragraphs: string[]): Promise<number[]> {
  await page.setContent('<div contenteditable="true" id="bare"></div>');
  await page.evaluate((texts) => {
    const bare = document.getElementById('bare')!;
    for (const text of texts) bare.appendChild(document.createElement('p')).textContent = text;
  }, paragraphs);
  return keystrokeLatencies(page, '#bare > p');
}

/** Keystroke-to-paint latencies of one typing run (ms). */
export interface TypingFigures {
  latencies: number[];
  /** The same typing in a bare editable element with the same paragraphs. */
  bareLatencies: number[];
}

/** What one run measures: the note's shape, opening times and keystroke latencies (ms). */
export interface EditorFigures extends TypingFigures {
  words: number;
  checklists: number;
  counters: number;
  opens: number[];
  /**
   * The same typing with Chromium drawing a frame as soon as one is asked
   * for: without the wait for the next tick of the 60 Hz frame clock (up to
   * 16.7 ms, which no page can take out), what is left is the work a key
   * costs, and whether it fits in a frame.
   */
  unthrottled: TypingFigures;
}

/** Frames drawn as soon as they are asked for, not on the display's clock. */
const UNTHROTTLED_FRAMES = ['--disable-frame-rate-limit', '--disable-gpu-vsync'];

/** Serves the editor's page in a fresh Chromium with the big note generated, and runs `measure` on it. */
async function withBigNote<T>(
  chromiumFlags: readonly string[],
  measure: (site: PageSite, noteUrl: string) => Promise<T>,
): Promise<T> {
  const site = await openPageSite(resolve(import.meta.dirname, 'pages', 'editor'), { chromiumFlags });
  try {
    const noteUrl = `${site.origin}/?note=${NOTE}`;
    const generator = await site.browser.context.newPage();
    await generator.goto(`${noteUrl}&generate=1`);
    await generator.waitForFunction(() => document.title === 'generated', null, { timeout: 120_000 });
    await generator.close();
    return await measure(site, noteUrl);
  } finally {
    await site.close();
  }
}

/** Types into the open note, then the same into a bare editable element with its paragraphs. */
async function typing(site: PageSite, note: Page): Promise<TypingFigures> {
  const latencies = await keystrokeLatencies(note);
  const paragraphs = await note.locator('.tavrel-prose > p').allTextContents();
  return { latencies, bareLatencies: await bareLatencies(await site.browser.context.newPage(), paragraphs) };
}

export async function measureEditor(): Promise<EditorFigures> {
  const figures = await withBigNote([], async (site, noteUrl) => {
    const opens: number[] = [];
    let page: Page | null = null;
    for (let run = 0; run < OPEN_RUNS; run++) {
      await page?.close();
      page = await site.browser.context.newPage();
      opens.push(await timeToOpen(page, noteUrl));
    }
    return {
      ...(await typing(site, page!)),
      words: await page!.evaluate(() => document.querySelector('.tavrel-prose')!.textContent!.split(/\s+/).length),
      checklists: await page!.locator('.tavrel-checklist-block').count(),
      counters: await page!.locator('[data-counter]').count(),
      opens,
    };
  });
  const unthrottled = await withBigNote(UNTHROTTLED_FRAMES, async (site, noteUrl) => {
    const page = await site.browser.context.newPage();
    await timeToOpen(page, noteUrl);
    return typing(site, page);
  });
  return { ...figures, unthrottled };
}

const spread = (values: number[]) =>
  `median ${percentile(values, 50).toFixed(1)}, p95 ${percentile(values, 95).toFixed(1)}, max ${Math.max(...values).toFixed(1)}`;

async function main(): Promise<void> {
  const run = await measureEditor();
  console.log(`note: ~${run.words} words, ${run.checklists} checklists, ${run.counters} counters`);
  console.log(
    `open (navigation start to all counters drawn), ms: median ${percentile(run.opens, 50).toFixed(0)}, all ${run.opens.map((t) => t.toFixed(0)).join(', ')}`,
  );
  console.log(`keystroke to paint, ms (${run.latencies.length} keys): ${spread(run.latencies)}`);
  console.log(`the same in a bare editable element with the same paragraphs, ms: ${spread(run.bareLatencies)}`);
  console.log(`keystroke to paint, frames unthrottled, ms: ${spread(run.unthrottled.latencies)}`);
  console.log(`the same in the bare element, frames unthrottled, ms: ${spread(run.unthrottled.bareLatencies)}`);
}

if (resolve(process.argv[1] ?? '') === import.meta.filename) {
  void main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
  });
}
