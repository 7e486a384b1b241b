import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { pageInputs } from './pages/pages';

const root = resolve(import.meta.dirname);

// The web client is a static multi-page site: one HTML entry per page path,
// served by the desktop shell from its own origin or by any static server.
export default defineConfig({
  root,
  base: '/',
  plugins: [react()],
  envPrefix: 'TAVREL_',
  build: {
    outDir: resolve(root, '..', 'build', 'web'),
    emptyOutDir: true,
    // The desktop shell's engine is Chromium 102.
    target: ['chrome102', 'firefox115', 'safari16'],
    // The shell cannot answer fetch() on its own scheme, so no preload polyfill.
    modulePreload: { polyfill: false },
    rollupOptions: { input: pageInputs(root) },
  },
});
