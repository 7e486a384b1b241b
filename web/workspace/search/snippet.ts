import { wordSpans } from './foldText';

/** A piece of shown text; `hit` marks a matching word. */
export interface Segment {
  text: string;
  hit: boolean;
}

/** Characters shown before the first match, so it reads in context. */
const LEAD = 40;

/** The text cut into plain and matching pieces. */
export function highlight(text: string, terms: ReadonlySet<string>): Segment[] {
  const segments: Segment[] = [];
  let at = 0;
  for (const word of wordSpans(text)) {
    if (!terms.has(word.folded)) continue;
    if (word.start > at) segments.push({ text: text.slice(at, word.start), hit: false });
    segments.push({ text: text.slice(word.start, word.end), hit: true });
    at = word.end;
  }
  if (at < text.length) segments.push({ text: text.slice(at), hit: false });
  return segments;
}

/**
 * A short passage of the note's text around its first matching word, lines
 * joined, with the matching words marked; the start of the text when no word
 * of it matched (the title did).
 */
export function snippetOf(body: string, terms: ReadonlySet<string>, length = 160): Segment[] {
  const text = body.replace(/\s+/g, ' ').trim();
  let first = -1;
  for (const word of wordSpans(text)) {
    if (terms.has(word.folded)) {
      first = word.start;
      break;
    }
  }
  let start = first <= LEAD ? 0 : text.lastIndexOf(' ', first - LEAD) + 1;
  if (start < 0) start = 0;
  const end = Math.min(text.length, start + length);
  const cut = end < text.length ? text.lastIndexOf(' ', end) : end;
  const passage = text.slice(start, cut > start ? cut : end);
  const segments = highlight(passage, terms);
  if (start > 0) segments.unshift({ text: '…', hit: false });
  if (start + passage.length < text.length) segments.push({ text: '…', hit: false });
  return segments;
}
