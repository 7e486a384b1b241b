import type { Node as PmNode } from '@tiptap/pm/model';

/**
 * The note's searchable plain text: every text node in document order, and one
 * line feed before each block after the first one — containers (lists, items,
 * rows, cells, callouts) and atom blocks (counters, sliders) included, so the
 * cache copy keeps one line per visual block.
 */
export function plainTextOf(doc: PmNode): string {
  const parts: string[] = [];
  let seenBlock = false;
  doc.descendants((node) => {
    if (node.isText) {
      parts.push(node.text ?? '');
    } else if (node.isBlock) {
      if (seenBlock) parts.push('\n');
      seenBlock = true;
    }
    return true;
  });
  return parts.join('');
}
