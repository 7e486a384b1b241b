import { Extension } from '@tiptap/core';
import { PluginKey } from '@tiptap/pm/state';
import { ReactRenderer } from '@tiptap/react';
import Suggestion, { type SuggestionOptions, type SuggestionProps } from '@tiptap/suggestion';
import { filterSlashItems, type SlashItem } from '../slashItems';
import { SlashMenuList, type SlashMenuHandle, type SlashMenuListProps } from '../views/SlashMenuList';

export interface SlashMenuOptions {
  /** Where the menu element is mounted; the page body unless an overlay needs otherwise. */
  container?: HTMLElement;
}

const slashMenuKey = new PluginKey('slashMenu');

function renderMenu(): ReturnType<NonNullable<SuggestionOptions<SlashItem>['render']>> {
  let renderer: ReactRenderer<SlashMenuHandle, SlashMenuListProps> | null = null;
  let unmount: (() => void) | null = null;
  const propsOf = (props: SuggestionProps<SlashItem, SlashItem>): SlashMenuListProps => ({
    items: props.items,
    query: props.query,
    onChoose: (item) => props.command(item),
  });
  return {
    onStart: (props) => {
      renderer = new ReactRenderer(SlashMenuList, { props: propsOf(props), editor: props.editor });
      const element = renderer.element as HTMLElement;
      element.style.zIndex = '50'; // above sticky toolbars and node-view pop-ups
      unmount = props.mount(element);
    },
    onUpdate: (props) => renderer?.updateProps(propsOf(props)),
    onKeyDown: ({ event }) => renderer?.ref?.onKeyDown(event) ?? false,
    onExit: () => {
      unmount?.();
      renderer?.destroy();
      renderer = null;
      unmount = null;
    },
  };
}

/** The "/" menu for inserting blocks; never offered read-only or inside code. */
export const SlashMenu = Extension.create<SlashMenuOptions>({
  name: 'slashMenu',

  addOptions() {
    return { container: undefined };
  },

  addProseMirrorPlugins() {
    return [
      Suggestion<SlashItem, SlashItem>({
        editor: this.editor,
        pluginKey: slashMenuKey,
        char: '/',
        allowSpaces: false,
        allowedPrefixes: [' '],
        placement: 'bottom-start',
        offset: { mainAxis: 4 },
        flip: true,
        container: this.options.container,
        allow: ({ editor, state, range }) => editor.isEditable && !state.doc.resolve(range.from).parent.type.spec.code,
        items: ({ query }) => filterSlashItems(query),
        command: ({ editor, range, props: item }) => {
          editor.chain().focus().deleteRange(range).run();
          item.run(editor);
        },
        render: () => renderMenu(),
      }),
    ];
  },
});
