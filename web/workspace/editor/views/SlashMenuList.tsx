import { useEffect, useImperativeHandle, useRef, useState, type Ref } from 'react';
import { MAX_SLASH_QUERY, type SlashItem } from '../slashItems';

export interface SlashMenuHandle {
  /** Handles a key while the menu is open; true when the menu used it. */
  onKeyDown: (event: KeyboardEvent) => boolean;
}

export interface SlashMenuListProps {
  items: SlashItem[];
  query: string;
  onChoose: (item: SlashItem) => void;
  ref?: Ref<SlashMenuHandle>;
}

export function SlashMenuList({ items, query, onChoose, ref }: SlashMenuListProps) {
  const [highlighted, setHighlighted] = useState(0);
  const listRef = useRef<HTMLDivElement>(null);
  const hidden = query.length > MAX_SLASH_QUERY;

  useEffect(() => setHighlighted(0), [items]);
  useEffect(() => {
    listRef.current?.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: 'nearest' });
  }, [highlighted, items]);

  useImperativeHandle(ref, () => ({
    onKeyDown: (event) => {
      if (hidden || items.length === 0) return false;
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        const step = event.key === 'ArrowDown' ? 1 : -1;
        setHighlighted((index) => (index + step + items.length) % items.length);
        return true;
      }
      if (event.key === 'Enter' || event.key === 'Tab') {
        onChoose(items[Math.min(highlighted, items.length - 1)]);
        return true;
      }
      return false;
    },
  }));

  if (hidden) return null;
  return (
    <div className="tavrel-slash-menu" role="listbox" aria-label="Insert block" ref={listRef}>
      {items.length === 0 && <div className="tavrel-slash-empty">No matching blocks</div>}
      {items.map((item, index) => (
        <div key={item.title}>
          {(index === 0 || items[index - 1].group !== item.group) && (
            <div className="tavrel-slash-group">{item.group}</div>
          )}
          <div
            role="option"
            aria-selected={index === highlighted}
            className="tavrel-slash-item"
            onMouseEnter={() => setHighlighted(index)}
            onMouseDown={(event) => {
              event.preventDefault();
              onChoose(item);
            }}
          >
            <span className="tavrel-slash-icon">{item.icon}</span>
            <span className="tavrel-slash-title">{item.title}</span>
            <span className="tavrel-slash-hint">{item.hint}</span>
          </div>
        </div>
      ))}
    </div>
  );
}
