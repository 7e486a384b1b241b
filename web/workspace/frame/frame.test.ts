import { describe, expect, it } from 'vitest';
import { relativeTime } from './relativeTime';
import { titleBarTitle } from './titleBarTitle';

describe('relativeTime', () => {
  const now = Date.UTC(2026, 11, 14, 12, 0, 0);
  it.each([
    [0, 'just now'],
    [44_400, 'just now'],
    [44_600, '1m ago'],
    [90_000, '2m ago'],
    [3_599_000, '60m ago'],
    [3_600_000, '1h ago'],
    [5_400_000, '2h ago'],
    [86_400_000, '1d ago'],
    [604_799_000, '7d ago'],
  ])('%i ms ago → %s', (ago, expected) => {
    expect(relativeTime(now - ago, now)).toBe(expected);
  });

  it('gives the date from a week on', () => {
    const then = now - 604_800_000;
    expect(relativeTime(then, now, 'en-GB')).toBe(new Date(then).toLocaleDateString('en-GB'));
  });
});

describe('titleBarTitle', () => {
  it.each([
    ['Notes · Tavrel', 'Notes'],
    ['Tavrel', ''],
    ['Join folder · Tavrel', 'Join folder'],
    ['Valorant — Raid prep · Tavrel', 'Valorant'],
    ['Settings', 'Settings'],
  ])('%s → %s', (title, expected) => {
    expect(titleBarTitle(title)).toBe(expected);
  });
});
