// @vitest-environment jsdom
import { createClient } from '@supabase/supabase-js';
import { describe, expect, it } from 'vitest';
import { keepsNoSession, authStorageKey } from './cloudClient';
import type { ClientConfig } from './config';

const CONFIG: ClientConfig = { cloudUrl: 'https://abcd.supabase.co', cloudKey: 'key', siteOrigin: '' };
const KEY = 'sb-abcd-auth-token';

const storageWith = (entries: Record<string, string>) => ({ getItem: (name: string) => entries[name] ?? null });
const unreadable = {
  getItem: (): string | null => {
    throw new Error('SecurityError');
  },
};
const at = (search: string, hash = '') => ({ search, hash });

describe('the stored session', () => {
  it('is kept under the name the client library gives it by default', () => {
    const client = createClient(CONFIG.cloudUrl, CONFIG.cloudKey, { auth: { persistSession: false } });
    expect(authStorageKey(CONFIG.cloudUrl)).toBe(KEY);
    expect((client as unknown as { storageKey: string }).storageKey).toBe(KEY);
  });

  it.each([
    ['nothing stored, a plain address', storageWith({}), at(''), true],
    ['another site’s session only', storageWith({ 'sb-other-auth-token': '{}' }), at('?game=g1'), true],
    ['a stored session', storageWith({ [KEY]: '{}' }), at(''), false],
    ['storage that cannot be read', unreadable, at(''), false],
    ['a sign-in code coming back', storageWith({}), at('?code=abc'), false],
    ['a token in the fragment', storageWith({}), at('', '#access_token=t&refresh_token=r'), false],
    ['a failed sign-in coming back', storageWith({}), at('', '#error=access_denied&error_description=x'), false],
  ])('with %s, none is kept: %s', (_case, storage, address, expected) => {
    expect(keepsNoSession(CONFIG, storage, address)).toBe(expected);
  });
});
