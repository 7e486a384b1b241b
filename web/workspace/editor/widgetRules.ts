/** Largest goal a counter accepts; beyond it the bar would never move. */
export const MAX_COUNTER_GOAL = 1_000_000;

/** A counter goal from field text: its integer part when finite and at least 1, capped. */
export function parseGoal(text: string): number | null {
  const goal = Math.trunc(Number(text));
  if (text.trim() === '' || !Number.isFinite(goal) || goal < 1) return null;
  return Math.min(goal, MAX_COUNTER_GOAL);
}

export interface SliderRange {
  min: number;
  max: number;
  value: number;
}

/**
 * Applies a new Min or Max from field text. Returns null when the change is
 * refused (not a finite number, or min would not stay below max); otherwise
 * the new range with the value clamped into it.
 */
export function changeSliderRange(range: SliderRange, bound: 'min' | 'max', text: string): SliderRange | null {
  const number = Number(text);
  if (text.trim() === '' || !Number.isFinite(number)) return null;
  const next = { ...range, [bound]: number };
  if (next.min >= next.max) return null;
  return { ...next, value: Math.min(next.max, Math.max(next.min, next.value)) };
}

/** Filled share of a slider's track, in percent. */
export function sliderFill({ min, max, value }: SliderRange): number {
  if (max <= min) return 0;
  return Math.min(100, Math.max(0, ((value - min) / (max - min)) * 100));
}
