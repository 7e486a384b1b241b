/** Longest file or folder name written, in characters: well inside every system's limit. */
const NAME_MAX = 80;
/** Names Windows keeps for devices, with or without an extension. */
const RESERVED = /^(con|prn|aux|nul|com\d|lpt\d)$/i;

/**
 * A title as a file or folder name that every system accepts: no path
 * separators, reserved characters or control characters, no leading or
 * trailing dots and spaces, no device names; "Untitled" when nothing is left.
 */
export function safeFileName(title: string): string {
  const cleaned = Array.from(
    title
      .replace(/\s+/g, ' ')
      // eslint-disable-next-line no-control-regex
      .replace(/[\\/:*?"<>|\u0000-\u001f\u007f]/g, '-')
      .trim(),
  )
    .slice(0, NAME_MAX)
    .join('')
    .replace(/^[.\s]+|[.\s]+$/g, '');
  if (!cleaned) return 'Untitled';
  return RESERVED.test(cleaned) ? `${cleaned}_` : cleaned;
}

/** Hands out names unique within one folder (ignoring case): "Route", "Route (2)", … */
export function uniqueNamer(): (name: string, extension: string) => string {
  const taken = new Set<string>();
  return (name, extension) => {
    let candidate = `${name}${extension}`;
    for (let n = 2; taken.has(candidate.toLowerCase()); n++) candidate = `${name} (${n})${extension}`;
    taken.add(candidate.toLowerCase());
    return candidate;
  };
}
