import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

const root = resolve(import.meta.dirname);

// Unit tests of the web client: *.test.ts(x) beside the code. Suites that need
// a real browser end in .browser.test.ts and run with their own config.
export default defineConfig({
  root,
  plugins: [react()],
  test: {
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['**/*.browser.test.{ts,tsx}', '**/node_modules/**'],
    environment: 'node',
    passWithNoTests: true,
    // Tests wait for conditions (`eventually`, up to 10 s each); a test with
    // several such waits must not be cut off at the default 5 s on a busy machine.
    testTimeout: 30_000,
  },
});
