import { useEffect, useState, type CSSProperties } from 'react';
import { NodeViewWrapper, type NodeViewProps } from '@tiptap/react';
import { useEditable } from '../useEditable';
import { NumberField, OptionsToggle, WidgetLabel } from './WidgetParts';
import { changeSliderRange, sliderFill } from '../widgetRules';

export function SliderView({ node, updateAttributes, editor }: NodeViewProps) {
  const { label, value, min, max, unit } = node.attrs as {
    label: string;
    value: number;
    min: number;
    max: number;
    unit: string;
  };
  const editable = useEditable(editor);
  const [shown, setShown] = useState(value);
  const [showOptions, setShowOptions] = useState(false);
  useEffect(() => setShown(value), [value]);

  // Dragging only moves the shown value; the document gets one write on release.
  const commit = () => {
    if (shown !== value) updateAttributes({ value: shown });
  };
  const changeBound = (bound: 'min' | 'max', text: string) => {
    const next = changeSliderRange({ min, max, value }, bound, text);
    if (next) updateAttributes(next);
  };
  const fill = { '--tavrel-fill': `${sliderFill({ min, max, value: shown })}%` } as CSSProperties;

  return (
    <NodeViewWrapper className="tavrel-widget tavrel-slider" data-slider="">
      <div className="tavrel-widget-row">
        <WidgetLabel
          label={label}
          placeholder="Slider"
          editable={editable}
          onChange={(text) => updateAttributes({ label: text })}
        />
        <span className="tavrel-slider-value">{unit ? `${shown} ${unit}` : `${shown}`}</span>
        {editable && (
          <OptionsToggle open={showOptions} closedText="Range" onToggle={() => setShowOptions((open) => !open)} />
        )}
      </div>
      <input
        type="range"
        className="tavrel-range"
        aria-label={label || 'Slider'}
        style={fill}
        min={min}
        max={max}
        value={shown}
        disabled={!editable}
        onChange={(e) => setShown(Number(e.target.value))}
        onPointerUp={commit}
        onKeyUp={commit}
        onBlur={commit}
      />
      {editable && showOptions && (
        <div className="tavrel-widget-options">
          <label>
            Min <NumberField label="Min" value={min} onText={(text) => changeBound('min', text)} />
          </label>
          <label>
            Max <NumberField label="Max" value={max} onText={(text) => changeBound('max', text)} />
          </label>
          <label>
            Unit <input value={unit} onChange={(e) => updateAttributes({ unit: e.target.value.slice(0, 12) })} />
          </label>
        </div>
      )}
    </NodeViewWrapper>
  );
}
