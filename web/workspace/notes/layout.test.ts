import { describe, expect, it } from 'vitest';
import { columnsFor, widthOf, type Width } from './layout';
import type { View } from './selection';

describe('widthOf', () => {
  it.each([
    [320, 'narrow'],
    [767, 'narrow'],
    [768, 'medium'],
    [1023, 'medium'],
    [1024, 'wide'],
    [2560, 'wide'],
  ])('%i px is %s', (pixels, width) => {
    expect(widthOf(pixels)).toBe(width);
  });
});

describe('columnsFor', () => {
  // rail, folders, notes, note
  it.each<[Width, View, string]>([
    ['narrow', 'folders', '-F--'],
    ['narrow', 'notes', '--N-'],
    ['narrow', 'note', '---E'],
    ['medium', 'folders', 'RFN-'],
    ['medium', 'notes', 'RFN-'],
    ['medium', 'note', 'RF-E'],
    ['wide', 'folders', 'RFNE'],
    ['wide', 'notes', 'RFNE'],
    ['wide', 'note', 'RFNE'],
  ])('%s screen, view %s: %s', (width, view, expected) => {
    const columns = columnsFor(width, view, true);
    const shown = [columns.rail && 'R', columns.folders && 'F', columns.notes && 'N', columns.note && 'E']
      .map((letter) => letter || '-')
      .join('');
    expect(shown).toBe(expected);
  });

  it.each<Width>(['narrow', 'medium', 'wide'])('shows only the folders column without games (%s)', (width) => {
    expect(columnsFor(width, 'note', false)).toEqual({ rail: false, folders: true, notes: false, note: false });
  });
});
