// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { TimeAgo } from './clock';

const MINUTE = 60_000;

let focused = true;
let visibility: DocumentVisibilityState = 'visible';

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2027-01-04T12:00:00Z') });
  focused = true;
  visibility = 'visible';
  vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function renderRow() {
  const renders = { count: 0 };
  function Row({ time }: { time: number }) {
    renders.count += 1;
    return (
      <span data-testid="time">
        <TimeAgo time={time} />
      </span>
    );
  }
  render(<Row time={Date.now()} />);
  return renders;
}

function setFocused(inFront: boolean): void {
  focused = inFront;
}

function setVisible(inFront: boolean): void {
  visibility = inFront ? 'visible' : 'hidden';
}

const shown = () => screen.getByTestId('time').textContent;

describe('TimeAgo', () => {
  it('moves with the clock while the window is in front, without rendering its parent', () => {
    const renders = renderRow();
    expect(shown()).toBe('just now');
    act(() => vi.advanceTimersByTime(MINUTE));
    expect(shown()).toBe('1m ago');
    act(() => vi.advanceTimersByTime(2 * MINUTE));
    expect(shown()).toBe('3m ago');
    expect(renders.count).toBe(1);
  });

  it.each([
    ['behind another window', setFocused, window, 'focus'],
    ['hidden', setVisible, document, 'visibilitychange'],
  ] as const)('stands still while %s and catches up when back in front', (_, setInFront, target, event) => {
    renderRow();
    act(() => vi.advanceTimersByTime(MINUTE));
    expect(shown()).toBe('1m ago');

    setInFront(false);
    act(() => vi.advanceTimersByTime(5 * MINUTE));
    expect(shown()).toBe('1m ago');

    setInFront(true);
    act(() => target.dispatchEvent(new Event(event)));
    expect(shown()).toBe('6m ago');
  });
});
