import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TextReporter } from './textReporter';

describe('TextReporter', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function reporter(text: string | null = 'body') {
    const sent: [string, string][] = [];
    const r = new TextReporter(
      'n1',
      () => text,
      (id, t) => sent.push([id, t]),
      600,
    );
    return { r, sent };
  }

  it('reports 600 ms after the last edit only', () => {
    const { r, sent } = reporter();
    r.edited();
    vi.advanceTimersByTime(500);
    r.edited();
    vi.advanceTimersByTime(599);
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual([['n1', 'body']]);
  });

  it('flushes a pending report at once and only once', () => {
    const { r, sent } = reporter();
    r.flush();
    expect(sent).toEqual([]);
    r.edited();
    r.flush();
    vi.advanceTimersByTime(1000);
    expect(sent).toEqual([['n1', 'body']]);
  });

  it('stays quiet when no editor shows the note', () => {
    const { r, sent } = reporter(null);
    r.edited();
    vi.advanceTimersByTime(600);
    expect(sent).toEqual([]);
  });
});
