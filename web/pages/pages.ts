import { resolve } from 'node:path';

// Every page path of the site and its HTML entry (relative to web/).
export const PAGE_PATHS = ['app/', 'overlay/'] as const;

export function pageInputs(root: string): Record<string, string> {
  const inputs: Record<string, string> = { index: resolve(root, 'index.html') };
  for (const path of PAGE_PATHS) {
    inputs[path.replace(/\/$/, '').replace(/\//g, '_')] = resolve(root, path, 'index.html');
  }
  return inputs;
}
