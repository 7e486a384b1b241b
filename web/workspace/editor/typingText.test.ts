import { describe, expect, it } from 'vitest';
import { typingNames, typingText } from './typingText';

describe('typingText', () => {
  it.each([
    [[], ''],
    [['Ann'], 'Ann is typing…'],
    [['Ann', 'Bo'], 'Ann and Bo are typing…'],
    [['Ann', 'Bo', 'Cy'], 'Ann, Bo and Cy are typing…'],
    [['Ann', 'Bo', 'Cy', 'Di'], 'Ann, Bo and 2 others are typing…'],
    [['Ann', 'Bo', 'Cy', 'Di', 'Ed'], 'Ann, Bo and 3 others are typing…'],
  ])('%j', (names, expected) => {
    expect(typingText(names)).toBe(expected);
  });
});

describe('typingNames', () => {
  it('keeps typing remote users, one per user id, sorted, never the own key', () => {
    const users = [
      { key: 'u2:d1', name: 'Zed', color: '#fff', typing: true },
      { key: 'u2:d2', name: 'Zed', color: '#fff', typing: true },
      { key: 'u3:d1', name: 'Amy', color: '#fff', typing: true },
      { key: 'u4:d1', name: 'Idle', color: '#fff', typing: false },
      { key: 'u1:d1', name: 'Me', color: '#fff', typing: true },
    ];
    expect(typingNames(users, 'u1:d1')).toEqual(['Amy', 'Zed']);
  });
});
