import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';

const repo = resolve(import.meta.dirname, '..', '..');

// Suites in real headless Chromium: *.browser.test.ts anywhere under web/ or tests/browser/.
export default defineConfig({
  root: repo,
  test: {
    include: ['web/**/*.browser.test.ts', 'tests/browser/**/*.browser.test.ts'],
    exclude: ['**/node_modules/**'],
    environment: 'node',
    globalSetup: [resolve(import.meta.dirname, 'globalSetup.ts')],
    testTimeout: 60_000,
    hookTimeout: 180_000,
    fileParallelism: false,
  },
});
