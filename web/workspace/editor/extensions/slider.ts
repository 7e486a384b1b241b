import { mergeAttributes, Node } from '@tiptap/core';
import { ReactNodeViewRenderer } from '@tiptap/react';
import { SliderView } from '../views/SliderView';
import { continueAfterInsertedBlock } from './continueAfterBlock';

/** The stored attributes of a slider block. */
export interface SliderAttributes {
  label: string;
  value: number;
  min: number;
  max: number;
  unit: string;
}

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    slider: {
      /** Inserts a slider; missing attributes take their defaults. */
      insertSlider: (attributes?: Partial<SliderAttributes>) => ReturnType;
    };
  }
}

/** A labelled range whose value is stored in the block itself. */
export const Slider = Node.create({
  name: 'slider',
  group: 'block',
  atom: true,
  draggable: true,
  selectable: true,

  addAttributes() {
    return {
      label: { default: 'Progress' },
      value: { default: 0 },
      min: { default: 0 },
      max: { default: 100 },
      unit: { default: '%' },
    };
  },

  parseHTML() {
    return [{ tag: 'div[data-slider]' }];
  },

  renderHTML({ HTMLAttributes }) {
    return ['div', mergeAttributes(HTMLAttributes, { 'data-slider': '' })];
  },

  addNodeView() {
    return ReactNodeViewRenderer(SliderView);
  },

  addCommands() {
    return {
      insertSlider:
        (attributes = {}) =>
        ({ chain }) =>
          chain().insertContent({ type: this.name, attrs: attributes }).command(continueAfterInsertedBlock).run(),
    };
  },
});
