import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';

// Releases end to end: scripts/release.sh builds two versions, whose packages
// are installed on this machine (the .deb) and under Wine (the installer).
export default defineConfig({
  test: {
    root: resolve(import.meta.dirname),
    include: ['**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 300_000,
  },
});
