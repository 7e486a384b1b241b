import type { JSONContent } from '@tiptap/core';

/** Whether a fresh editor should take the cached plain text as its content. */
export function shouldSeed(input: {
  editable: boolean;
  hadRemote: boolean;
  seedText: string;
  editorEmpty: boolean;
}): boolean {
  return input.editable && !input.hadRemote && input.seedText.trim() !== '' && input.editorEmpty;
}

/** One paragraph per line; an empty line gives an empty paragraph. */
export function seedContent(seedText: string): JSONContent[] {
  return seedText
    .split(/\r?\n/)
    .map((line) => (line ? { type: 'paragraph', content: [{ type: 'text', text: line }] } : { type: 'paragraph' }));
}
