import { useState } from 'react';
import { NodeViewContent, NodeViewWrapper, type NodeViewProps } from '@tiptap/react';
import { useEditable } from '../useEditable';

const VARIANTS = {
  info: { icon: 'ℹ️', label: 'Info' },
  tip: { icon: '💡', label: 'Tip' },
  warning: { icon: '⚠️', label: 'Warning' },
} as const;

type Variant = keyof typeof VARIANTS;

/** Unknown variants (from newer clients or pasted HTML) are shown as info. */
export function shownVariant(variant: unknown): Variant {
  return typeof variant === 'string' && variant in VARIANTS ? (variant as Variant) : 'info';
}

export function CalloutView({ node, updateAttributes, editor }: NodeViewProps) {
  const variant = shownVariant(node.attrs.variant);
  const editable = useEditable(editor);
  const [choosing, setChoosing] = useState(false);

  return (
    <NodeViewWrapper className={`tavrel-callout is-${variant}`} data-callout="" data-variant={variant}>
      <div className="tavrel-callout-aside" contentEditable={false}>
        <button
          type="button"
          className="tavrel-callout-icon"
          title="Callout type"
          aria-label={VARIANTS[variant].label}
          disabled={!editable}
          onClick={() => setChoosing((open) => !open)}
        >
          {VARIANTS[variant].icon}
        </button>
        {choosing && (
          <div className="tavrel-popover" role="menu" onMouseLeave={() => setChoosing(false)}>
            {(Object.keys(VARIANTS) as Variant[]).map((option) => (
              <button
                key={option}
                type="button"
                role="menuitem"
                onClick={() => {
                  updateAttributes({ variant: option });
                  setChoosing(false);
                }}
              >
                {VARIANTS[option].icon} {VARIANTS[option].label}
              </button>
            ))}
          </div>
        )}
      </div>
      <NodeViewContent className="tavrel-callout-body" />
    </NodeViewWrapper>
  );
}
