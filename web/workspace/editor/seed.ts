import type { JSONContent } from '@tiptap/core';
import type { CloudState } from '../../data/noteDoc';

export interface SeedInput {
  editable: boolean;
  seedText: string;
  editorEmpty: boolean;
  cloudState: CloudState;
  /** The note was made on this device and never reached the cloud. */
  neverSynced: boolean;
}

/**
 * Whether a fresh editor should take the cached plain text as its content.
 * A note the cloud may hold content for is seeded only once a catch-up found
 * nothing there: seeding it earlier would add the text a second time when the
 * cloud's updates arrive.
 */
export function shouldSeed(input: SeedInput): boolean {
  const cloudHoldsNothing =
    input.cloudState !== 'found' && (input.cloudState === 'local' || input.cloudState === 'empty' || input.neverSynced);
  return input.editable && cloudHoldsNothing && input.seedText.trim() !== '' && input.editorEmpty;
}

/**
 * Whether the editor waits (read-only, loading) for the cloud: an empty
 * document of a note with text that came from the cloud, while no catch-up
 * has succeeded yet.
 */
export function waitsForCloud(input: {
  cloudState: CloudState;
  neverSynced: boolean;
  seedText: string;
  documentEmpty: boolean;
}): boolean {
  return input.cloudState === 'pending' && !input.neverSynced && input.seedText.trim() !== '' && input.documentEmpty;
}

/** One paragraph per line; an empty line gives an empty paragraph. */
export function seedContent(seedText: string): JSONContent[] {
  return seedText
    .split(/\r?\n/)
    .map((line) => (line ? { type: 'paragraph', content: [{ type: 'text', text: line }] } : { type: 'paragraph' }));
}
