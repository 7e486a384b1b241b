import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';

// Suites of the cloud schema and the local service. Each file starts its own
// PostgreSQL cluster (and service) in temporary directories.
export default defineConfig({
  root: resolve(import.meta.dirname),
  cacheDir: resolve(import.meta.dirname, '..', 'node_modules', '.vite-cloud'),
  test: {
    include: ['tests/**/*.test.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
