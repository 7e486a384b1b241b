// What the browser benchmarks share: percentiles, one summary line per
// measurement, and the keystroke-to-paint probe.
import type { Page } from 'playwright-core';

/** The p-th percentile (0 to 100) of the values, nearest rank. */
export function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))];
}

/** "name  median … p95 … (n=…)", with the ratio of the medians when a baseline of the same run is given. */
export function summary(name: string, values: number[], baseline?: number[], width = 44): string {
  const ms = (value: number) => `${value.toFixed(2)} ms`;
  const ratio = baseline
    ? `  ratio ${(percentile(values, 50) / percentile(baseline, 50)).toFixed(2)}x of the baseline median`
    : '';
  return `${name.padEnd(width)} median ${ms(percentile(values, 50))}  p95 ${ms(percentile(values, 95))}  (n=${values.length})${ratio}`;
}

/**
 * Starts sampling, for every key pressed in the element matching `selector`
 * (the whole document when null), the time from keydown to the first task
 * after the next frame; the answer collects the samples so far.
 */
export async function sampleKeystrokes(page: Page, selector: string | null): Promise<() => Promise<number[]>> {
  await page.evaluate((target) => {
    const samples: number[] = [];
    (window as unknown as { keySamples: number[] }).keySamples = samples;
    const element = target ? document.querySelector(target)! : document;
    element.addEventListener(
      'keydown',
      (event) => {
        const start = event.timeStamp;
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => samples.push(performance.now() - start);
          channel.port2.postMessage(null);
        });
      },
      true,
    );
  }, selector);
  return () => page.evaluate(() => (window as unknown as { keySamples: number[] }).keySamples);
}
