import { describe, expect, it } from 'vitest';
import { changeSliderRange, parseGoal, sliderFill } from './widgetRules';

describe('parseGoal', () => {
  it.each([
    ['10', 10],
    ['7.9', 7],
    ['1', 1],
    ['0', null],
    ['-4', null],
    ['', null],
    ['abc', null],
    ['Infinity', null],
    ['5000000', 1_000_000],
  ] as const)('%s', (text, expected) => expect(parseGoal(text)).toBe(expected));
});

describe('changeSliderRange', () => {
  const range = { min: 0, max: 100, value: 60 };
  it.each([
    ['min', '150', null],
    ['min', '100', null],
    ['max', '-1', null],
    ['max', 'x', null],
    ['min', '', null],
    ['min', '70', { min: 70, max: 100, value: 70 }],
    ['max', '50', { min: 0, max: 50, value: 50 }],
    ['max', '200', { min: 0, max: 200, value: 60 }],
  ] as const)('%s %s', (bound, text, expected) => expect(changeSliderRange(range, bound, text)).toEqual(expected));
});

describe('sliderFill', () => {
  it.each([
    [{ min: 0, max: 100, value: 25 }, 25],
    [{ min: 10, max: 20, value: 15 }, 50],
    [{ min: 5, max: 5, value: 5 }, 0],
    [{ min: 9, max: 1, value: 5 }, 0],
  ])('%j', (range, expected) => expect(sliderFill(range)).toBe(expected));
});
