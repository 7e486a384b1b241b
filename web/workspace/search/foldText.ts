/** Anything that is not a letter, digit or combining mark separates words. */
export const WORD_SEPARATORS = /[^\p{L}\p{N}\p{M}]+/u;
const WORDS = /[\p{L}\p{N}\p{M}]+/gu;
const MARKS = /\p{M}+/gu;

/** Splits text into words the way the index does. */
export function wordsOf(text: string): string[] {
  return text.split(WORD_SEPARATORS).filter(Boolean);
}

const ASCII = /^[\x00-\x7f]*$/;

/** A word as the index keeps it: accents and case folded away ("Élan" and "elan" meet). */
export function foldWord(word: string): string {
  // Most words are plain ASCII: lower case is all they need, and it is much cheaper.
  if (ASCII.test(word)) return word.toLowerCase();
  return word.normalize('NFKD').replace(MARKS, '').toLowerCase();
}

/** Each word of the text with where it starts, for highlighting. */
export function* wordSpans(text: string): Generator<{ start: number; end: number; folded: string }> {
  for (const match of text.matchAll(WORDS)) {
    yield { start: match.index, end: match.index + match[0].length, folded: foldWord(match[0]) };
  }
}
