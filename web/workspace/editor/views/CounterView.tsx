import { useState, useSyncExternalStore } from 'react';
import { NodeViewWrapper, type NodeViewProps } from '@tiptap/react';
import * as Y from 'yjs';
import { counterValue } from '../../../data/noteDocLayout';
import { stepCounterInEditor } from '../counterSteps';
import { observeCounter } from '../counterStore';
import { useEditable } from '../useEditable';
import { NumberField, OptionsToggle, WidgetLabel } from './WidgetParts';
import { parseGoal } from '../widgetRules';

const NO_DOC = new Y.Doc();

function useCounterValue(doc: Y.Doc, id: string | null): number {
  return useSyncExternalStore(
    (onChange) => (id ? observeCounter(doc, id, onChange) : () => {}),
    () => (id ? counterValue(doc, id) : 0),
  );
}

interface StepButtonProps {
  label: string;
  text: string;
  disabled: boolean;
  onStep: () => void;
}

/** A step button; a press leaves the focus and caret in the note, so Ctrl+Z right after it undoes it. */
function StepButton({ label, text, disabled, onStep }: StepButtonProps) {
  return (
    <button
      type="button"
      className="tavrel-step"
      aria-label={label}
      disabled={disabled}
      onMouseDown={(event) => event.preventDefault()}
      onClick={onStep}
    >
      {text}
    </button>
  );
}

export function CounterView({ node, updateAttributes, editor, extension }: NodeViewProps) {
  const doc: Y.Doc = extension.options.doc ?? NO_DOC;
  const id = node.attrs.id as string | null;
  const label = node.attrs.label as string;
  const target = node.attrs.target as number | null;
  const value = useCounterValue(doc, id);
  const editable = useEditable(editor);
  const [showOptions, setShowOptions] = useState(false);
  const add = (amount: number) => id && stepCounterInEditor(editor, doc, id, amount);
  const reached = target !== null && value >= target;
  const share = target ? Math.min(100, Math.max(0, (value / target) * 100)) : 0;

  return (
    <NodeViewWrapper className="tavrel-widget tavrel-counter" data-counter="">
      <div className="tavrel-widget-row">
        <WidgetLabel
          label={label}
          placeholder="Counter"
          editable={editable}
          onChange={(text) => updateAttributes({ label: text })}
        />
        <StepButton label="Decrease" text="−" disabled={!editable} onStep={() => add(-1)} />
        <span
          className={reached ? 'tavrel-counter-value is-reached' : 'tavrel-counter-value'}
          data-testid="counter-value"
        >
          {value}
          {target !== null ? ` / ${target}` : ''}
        </span>
        <StepButton label="Increase" text="+" disabled={!editable} onStep={() => add(1)} />
        {editable && (
          <OptionsToggle open={showOptions} closedText="Options" onToggle={() => setShowOptions((open) => !open)} />
        )}
      </div>
      {target !== null && (
        <div className={reached ? 'tavrel-bar is-complete' : 'tavrel-bar'}>
          <div className="tavrel-bar-fill" style={{ width: `${share}%` }} />
        </div>
      )}
      {editable && showOptions && (
        <div className="tavrel-widget-options">
          <label>
            <input
              type="checkbox"
              checked={target !== null}
              onChange={(e) => updateAttributes({ target: e.target.checked ? Math.max(10, value) : null })}
            />
            Count out of
          </label>
          {target !== null && (
            <NumberField
              label="Goal"
              min={1}
              value={target}
              onText={(text) => {
                const goal = parseGoal(text);
                if (goal !== null) updateAttributes({ target: goal });
              }}
            />
          )}
          {value !== 0 && (
            <button type="button" className="tavrel-link-button" onClick={() => add(-value)}>
              Reset to 0
            </button>
          )}
        </div>
      )}
    </NodeViewWrapper>
  );
}
