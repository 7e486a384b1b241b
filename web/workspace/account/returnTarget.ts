export const DEFAULT_RETURN_TARGET = '/app/';

// Backslashes and control characters: the address parser turns "\" into "/"
// and drops tabs and line breaks, so "/\evil.example" would leave the site.
const UNSAFE_CHARACTERS = /[\\\u0000-\u001f\u007f]/;

/**
 * Where to go after signing in: the `next` value when it is a path on this
 * site, otherwise the workspace. The value must start with one "/", hold no
 * backslash or control character, and still name this origin once resolved.
 */
export function safeReturnTarget(next: string | null, origin: string): string {
  if (!next || !next.startsWith('/') || next.startsWith('//') || UNSAFE_CHARACTERS.test(next))
    return DEFAULT_RETURN_TARGET;
  try {
    const base = new URL(`${origin}/`);
    const target = new URL(next, base);
    if (target.protocol !== base.protocol || target.host !== base.host) return DEFAULT_RETURN_TARGET;
    return target.pathname + target.search + target.hash;
  } catch {
    return DEFAULT_RETURN_TARGET;
  }
}

/** The safe return target of the current page's `next` query value. */
export function pageReturnTarget(): string {
  return safeReturnTarget(new URLSearchParams(window.location.search).get('next'), window.location.origin);
}

/** The second-factor page, returning to `target` once the code is verified. */
export function secondFactorPage(target: string): string {
  return `/auth/mfa/?next=${encodeURIComponent(target)}`;
}
