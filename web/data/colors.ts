export const PALETTE = [
  '#f5b942',
  '#38bdf8',
  '#a78bfa',
  '#4ade80',
  '#f472b6',
  '#fb923c',
  '#22d3ee',
  '#facc15',
  '#60a5fa',
  '#f87171',
] as const;

/** A stable palette colour for a text: the same on every device. */
export function colorFor(text: string): string {
  let hash = 0;
  for (const char of text) {
    hash = (Math.imul(31, hash) + char.charCodeAt(0)) >>> 0;
  }
  return PALETTE[hash % PALETTE.length];
}

/** Up to two upper-case initials of a name, "?" when it has no letters or digits. */
export function initialsOf(name: string): string {
  const words = name
    .replace(/[^\p{L}\p{N}\s]/gu, ' ')
    .trim()
    .split(/\s+/u)
    .filter((word) => word.length > 0);
  if (words.length === 0) return '?';
  if (words.length === 1) return Array.from(words[0]).slice(0, 2).join('').toUpperCase();
  return (Array.from(words[0])[0] + Array.from(words[1])[0]).toUpperCase();
}

/** The colour shown for someone whose presence carries no usable colour. */
export const DEFAULT_PEER_COLOR = '#8b5cf6';
/** Longest name shown for someone else. */
export const PEER_NAME_MAX = 32;

/** A colour another device sent, accepted only as "#rrggbb" (it ends up in style attributes). */
export function peerColor(value: unknown): string {
  return typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value) ? value : DEFAULT_PEER_COLOR;
}

/** A name another device sent, cut to 32 characters; "Someone" when there is none. */
export function peerName(value: unknown): string {
  const name = typeof value === 'string' ? Array.from(value.trim()).slice(0, PEER_NAME_MAX).join('') : '';
  return name || 'Someone';
}
