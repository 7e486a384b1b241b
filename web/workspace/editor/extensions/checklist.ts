import { TaskList } from '@tiptap/extension-list';
import type { Node as PmNode } from '@tiptap/pm/model';

/** Checked and total direct items of a task list. */
export function checklistProgress(list: PmNode): { done: number; total: number; percent: number } {
  let done = 0;
  list.forEach((item) => {
    if (item.attrs.checked) done++;
  });
  const total = list.childCount;
  return { done, total, percent: total === 0 ? 0 : Math.round((done / total) * 100) };
}

function renderHeader(header: HTMLElement, list: PmNode): void {
  const { done, total, percent } = checklistProgress(list);
  header.classList.toggle('is-complete', percent === 100);
  (header.firstElementChild!.firstElementChild as HTMLElement).style.width = `${percent}%`;
  header.lastElementChild!.textContent = `${done}/${total}`;
}

function createHeader(): HTMLElement {
  const header = document.createElement('div');
  header.className = 'tavrel-checklist-header';
  header.contentEditable = 'false';
  const bar = header.appendChild(document.createElement('div'));
  bar.className = 'tavrel-bar';
  bar.appendChild(document.createElement('div')).className = 'tavrel-bar-fill';
  header.appendChild(document.createElement('span')).className = 'tavrel-checklist-count';
  return header;
}

/**
 * The kit's task list drawn with a progress header above its items. Plain DOM:
 * a note may hold dozens of lists and this view re-renders on every keystroke inside them.
 */
export const Checklist = TaskList.extend({
  addOptions() {
    return { ...this.parent!(), HTMLAttributes: { class: 'tavrel-checklist' } };
  },

  addNodeView() {
    return ({ node, HTMLAttributes }) => {
      const dom = document.createElement('div');
      dom.className = 'tavrel-checklist-block';
      const header = dom.appendChild(createHeader());
      const list = dom.appendChild(document.createElement('ul'));
      for (const [name, value] of Object.entries(HTMLAttributes)) list.setAttribute(name, String(value));
      list.setAttribute('data-type', 'taskList');
      list.classList.add('tavrel-checklist');
      renderHeader(header, node);
      return {
        dom,
        contentDOM: list,
        update: (next) => {
          if (next.type !== node.type) return false;
          renderHeader(header, next);
          return true;
        },
        ignoreMutation: (mutation) => header.contains(mutation.target as globalThis.Node),
      };
    };
  },
});
