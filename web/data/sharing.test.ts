import { describe, expect, it } from 'vitest';
import { inviteLink, tokenFromFragment, usableInvites, type InviteEntry } from './sharing';

describe('tokenFromFragment', () => {
  it.each([
    ['#t=' + 'a'.repeat(16), 'a'.repeat(16)],
    ['#t=' + 'AbCdEf0123456789', 'AbCdEf0123456789'],
    ['#t=' + 'f'.repeat(128), 'f'.repeat(128)],
    ['#t=' + 'a'.repeat(15), null],
    ['#t=' + 'a'.repeat(129), null],
    ['#t=' + 'g'.repeat(20), null],
    ['#x=' + 'a'.repeat(20), null],
    ['', null],
  ])('reads %j as %j', (hash, token) => {
    expect(tokenFromFragment(hash)).toBe(token);
  });

  it('round-trips the link it makes', () => {
    const link = new URL(inviteLink('https://tavrel.example', 'ab'.repeat(24)));
    expect(link.pathname).toBe('/app/join/');
    expect(tokenFromFragment(link.hash)).toBe('ab'.repeat(24));
  });
});

describe('usableInvites', () => {
  const now = Date.parse('2026-12-14T12:00:00Z');
  const invite = (id: string, fields: Partial<InviteEntry>): InviteEntry => ({
    id,
    role: 'editor',
    expiresAt: null,
    maxUses: null,
    useCount: 0,
    createdAt: '2026-12-01T00:00:00Z',
    ...fields,
  });

  it('keeps open links and drops expired and used-up ones', () => {
    const invites = [
      invite('open', {}),
      invite('later', { expiresAt: '2026-12-15T00:00:00Z' }),
      invite('expired', { expiresAt: '2026-12-14T11:59:59Z' }),
      invite('room-left', { maxUses: 5, useCount: 4 }),
      invite('used-up', { maxUses: 5, useCount: 5 }),
    ];
    expect(usableInvites(invites, now).map((entry) => entry.id)).toEqual(['open', 'later', 'room-left']);
  });
});
