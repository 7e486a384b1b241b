import { mergeAttributes, Node } from '@tiptap/core';
import { ReactNodeViewRenderer } from '@tiptap/react';
import { CalloutView } from '../views/CalloutView';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    callout: {
      /** Inserts a callout holding one empty paragraph. */
      insertCallout: (variant?: string) => ReturnType;
    };
  }
}

/** A tinted box around one or more blocks: info, tip or warning. */
export const Callout = Node.create({
  name: 'callout',
  group: 'block',
  content: 'block+',
  defining: true,

  addAttributes() {
    return { variant: { default: 'info' } };
  },

  parseHTML() {
    return [{ tag: 'div[data-callout]' }];
  },

  renderHTML({ HTMLAttributes }) {
    return ['div', mergeAttributes(HTMLAttributes, { 'data-callout': '' }), 0];
  },

  addNodeView() {
    return ReactNodeViewRenderer(CalloutView);
  },

  addCommands() {
    return {
      insertCallout:
        (variant = 'info') =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { variant }, content: [{ type: 'paragraph' }] }),
    };
  },
});
