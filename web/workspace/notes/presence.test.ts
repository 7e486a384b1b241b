import { describe, expect, it } from 'vitest';
import { isSharedWithMe } from '../../data/folderOps';
import { peerInitial, presenceView } from './presence';

const peers = (names: string[]) => names.map((name, i) => ({ key: `k${i}`, name, color: '#fff' }));

describe('presenceView', () => {
  it.each([
    [['ana'], 1, 0, 'Also here: ana'],
    [['a', 'b', 'c', 'd'], 4, 0, 'Also here: a, b, c, d'],
    [['a', 'b', 'c', 'd', 'e'], 4, 1, 'Also here: a, b, c, d, e'],
    [['a', 'b', 'c', 'd', 'e', 'f', 'g'], 4, 3, 'Also here: a, b, c, d, e, f, g'],
  ])('%o draws %i circles and +%i', (names, shown, more, label) => {
    const view = presenceView(peers(names));
    expect([view.shown.length, view.more, view.label]).toEqual([shown, more, label]);
  });

  it.each([
    ['zed', 'Z'],
    ['  éla', 'É'],
    ['', '?'],
  ])('the initial of %j is %j', (name, initial) => {
    expect(peerInitial(name)).toBe(initial);
  });
});

describe('isSharedWithMe', () => {
  it.each([
    ['admin', null, null, false],
    ['admin', 'me', 'me', false],
    ['admin', 'other', 'me', true],
    ['admin', 'other', null, true],
    ['editor', 'me', 'me', true],
    ['viewer', null, null, true],
  ] as const)('role %s owned by %s seen by %s: %s', (role, ownerId, userId, shared) => {
    expect(isSharedWithMe({ role, ownerId }, userId)).toBe(shared);
  });
});
