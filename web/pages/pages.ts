import { resolve } from 'node:path';

// Every page path of the site and its HTML entry (relative to web/). One path
// a line, so that pages added on separate branches merge cleanly.
export const PAGE_PATHS = [
  'app/',
  'app/join/',
  'auth/login/',
  'auth/signup/',
  'auth/mfa/',
  'auth/reset/',
  'auth/callback/',
  'download/',
  'how-to/',
  'overlay/',
] as const;

/** Static hosts (and the desktop shell) answer unknown paths with this page. */
export const NOT_FOUND_PAGE = '404.html';

export function pageInputs(root: string): Record<string, string> {
  const inputs: Record<string, string> = {
    index: resolve(root, 'index.html'),
    notFound: resolve(root, NOT_FOUND_PAGE),
  };
  for (const path of PAGE_PATHS) {
    inputs[path.replace(/\/$/, '').replace(/\//g, '_')] = resolve(root, path, 'index.html');
  }
  return inputs;
}
