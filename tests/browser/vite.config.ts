import { resolve } from 'node:path';
import { defineConfig, mergeConfig } from 'vite';
import productConfig from '../../web/vite.config';

const webRoot = resolve(import.meta.dirname, '..', '..', 'web');

/** Test-only pages (benches for the browser suites), built beside the product pages. */
export const TEST_PAGES: Record<string, string> = {
  dev_editor_joined: resolve(webRoot, 'dev', 'editor-joined', 'index.html'),
  dev_editor_test: resolve(webRoot, 'dev', 'editor-test', 'index.html'),
};

/** The product build plus the test benches, written to `outDir`. */
export function browserSuiteConfig(outDir: string) {
  return mergeConfig(productConfig, defineConfig({
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true, sourcemap: false, minify: process.env.TAVREL_NO_MINIFY ? false : 'oxc', rollupOptions: { input: TEST_PAGES } },
  }));
}
