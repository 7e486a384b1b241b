import { describe, expect, it } from 'vitest';
import {
  currentSelection,
  fallbackGameId,
  opacityFill,
  panelBackground,
  panelContent,
  panelFill,
  type ContentInputs,
} from './model';

const games = [{ id: 'a' }, { id: 'b' }];
const pin = { gameId: 'b', folderId: 'f', noteId: 'n', tied: true };

describe('fallbackGameId', () => {
  it.each([
    ['the last chosen game', true, null, 'b', 'b'],
    ['the first game when the last one is gone', true, null, 'gone', 'a'],
    ['nothing while a note is pinned', true, pin, 'b', null],
    ['nothing before the status is known', false, null, 'b', null],
  ] as const)('%s', (_name, known, currentPin, last, expected) => {
    expect(fallbackGameId(known, currentPin, games, last)).toBe(expected);
  });
});

describe('currentSelection', () => {
  const fallback = { gameId: 'a', folderId: 'f', noteId: 'n', tied: false };
  it('prefers the pin, else a fallback of the fallback game', () => {
    expect(currentSelection(pin, fallback, 'a')).toBe(pin);
    expect(currentSelection(null, fallback, 'a')).toBe(fallback);
    expect(currentSelection(null, fallback, 'b')).toBeNull();
  });
});

describe('panelContent', () => {
  const base: ContentInputs = {
    authLoading: false,
    hasCache: true,
    needsMfa: false,
    games,
    error: null,
    selection: null,
    currentGameName: 'Valorant',
    folders: [{}],
    note: undefined,
  };
  it.each([
    ['loading', { authLoading: true }, { kind: 'empty' }],
    ['second factor', { needsMfa: true }, { kind: 'message', text: 'Finish signing in (2FA) in the main window.' }],
    [
      'second factor, no cache yet',
      { needsMfa: true, hasCache: false },
      { kind: 'message', text: 'Finish signing in (2FA) in the main window.' },
    ],
    ['no cache', { hasCache: false }, { kind: 'empty' }],
    [
      'no games',
      { games: [] },
      { kind: 'message', text: 'Add a game in the main window to start.', action: 'open-main' },
    ],
    ['error', { error: 'boom' }, { kind: 'message', text: 'boom' }],
    ['no folders', { folders: [] }, { kind: 'message', text: 'No notes for Valorant yet.', action: 'new-note' }],
    ['folders without notes', {}, { kind: 'empty' }],
    [
      'deleted note',
      { selection: pin, note: null },
      { kind: 'message', text: 'The pinned note was deleted.', action: 'close-overlay' },
    ],
    ['note', { selection: pin, note: { id: 'n' } }, { kind: 'note' }],
    ['note loading', { selection: pin }, { kind: 'empty' }],
  ])('%s', (_name, patch, expected) => {
    expect(panelContent({ ...base, ...patch })).toEqual(expected);
  });
});

describe('opacity', () => {
  it('mixes the surface colour and fills the slider from 20 %', () => {
    expect(panelBackground(0.92)).toBe('color-mix(in srgb, var(--color-surface) 92%, transparent)');
    expect(panelBackground(0.555)).toBe('color-mix(in srgb, var(--color-surface) 56%, transparent)');
    expect(panelFill(0.555, true)).toBe(panelBackground(0.555));
    expect(panelFill(0.555, false)).toBe('rgb(20 30 51 / 56%)');
    expect(opacityFill(0.2)).toBe('0%');
    expect(opacityFill(1)).toBe('100%');
    expect(opacityFill(0.6)).toBe('50%');
  });
});
