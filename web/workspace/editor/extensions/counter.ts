import { mergeAttributes, Node } from '@tiptap/core';
import { ReactNodeViewRenderer } from '@tiptap/react';
import type * as Y from 'yjs';
import { ensureCounter } from '../../../data/noteDocLayout';
import { CounterView } from '../views/CounterView';
import { continueAfterInsertedBlock } from './continueAfterBlock';

export interface CounterOptions {
  /** The note document whose "counters" map holds the values; null outside a note (schema only). */
  doc: Y.Doc | null;
  /** Makes the id of a new counter (UUID v7 in the app). */
  newId: () => string;
}

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    counter: {
      /** Inserts a counter with a fresh id. */
      insertCounter: (label?: string) => ReturnType;
    };
  }
}

/** A tally block; its value lives in the document's counters map, keyed by `id`. */
export const Counter = Node.create<CounterOptions>({
  name: 'counter',
  group: 'block',
  atom: true,
  draggable: true,
  selectable: true,

  addOptions() {
    return { doc: null, newId: () => crypto.randomUUID() };
  },

  addAttributes() {
    return {
      id: { default: null },
      label: { default: 'Counter' },
      target: { default: null },
    };
  },

  parseHTML() {
    return [{ tag: 'div[data-counter]' }];
  },

  renderHTML({ HTMLAttributes }) {
    return ['div', mergeAttributes(HTMLAttributes, { 'data-counter': '' })];
  },

  addNodeView() {
    return ReactNodeViewRenderer(CounterView);
  },

  addCommands() {
    return {
      insertCounter:
        (label = 'Counter') =>
        ({ chain }) => {
          const id = this.options.newId();
          if (this.options.doc) ensureCounter(this.options.doc, id);
          return chain()
            .insertContent({ type: this.name, attrs: { id, label } })
            .command(continueAfterInsertedBlock)
            .run();
        },
    };
  },
});
