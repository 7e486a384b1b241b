import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';

const root = resolve(import.meta.dirname, '..');

// Suites in real headless Chromium (tests/browser/harness.ts): each builds a
// test page, serves it on a loopback port and drives the browser. One file at
// a time, since each starts its own browser.
export default defineConfig({
  root,
  test: {
    include: ['web/**/*.browser.test.ts', 'tests/browser/**/*.browser.test.ts'],
    exclude: ['**/node_modules/**'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
    // Conditions polled in a page get more than the default second: the
    // suites share a busy machine with the browser they drive.
    expect: { poll: { timeout: 15_000 } },
  },
});
