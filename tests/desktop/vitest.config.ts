import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';

// End-to-end suites on the real desktop app under Xvfb. One file at a time:
// each starts its own display and app.
export default defineConfig({
  test: {
    root: resolve(import.meta.dirname),
    include: ['**/*.desktop.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 180_000,
  },
});
