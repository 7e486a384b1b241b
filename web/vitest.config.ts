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
  },
});
