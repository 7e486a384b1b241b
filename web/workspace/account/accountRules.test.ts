import { describe, expect, it } from 'vitest';
import { codeDigits, factorFriendlyName, passwordRules, qrImageSource } from './accountRules';
import { linkErrorText } from './CallbackPage';
import { safeReturnTarget } from './returnTarget';
import { passwordResetAddress } from './SignInPage';

const ORIGIN = 'https://tavrel.example';

describe('safeReturnTarget', () => {
  it.each([
    [null, '/app/'],
    ['', '/app/'],
    ['//x', '/app/'],
    ['//evil.example/app/', '/app/'],
    ['/\\x', '/app/'],
    ['/\\evil.example', '/app/'],
    ['/\t/x', '/app/'],
    ['/\n/evil.example', '/app/'],
    ['x', '/app/'],
    ['https://x', '/app/'],
    ['javascript:alert(1)', '/app/'],
    ['/app/join/', '/app/join/'],
    ['/app/?g=1&f=2#top', '/app/?g=1&f=2#top'],
    ['/app/../auth/reset/?mode=update', '/auth/reset/?mode=update'],
  ])('%j leads to %s', (next, target) => {
    expect(safeReturnTarget(next, ORIGIN)).toBe(target);
  });

  it('stays on the desktop app own origin', () => {
    expect(safeReturnTarget('/app/settings/', 'tavrel://app')).toBe('/app/settings/');
  });
});

describe('passwordRules', () => {
  it.each([
    ['abcdefgh', [true, false]],
    ['abcdefg1', [true, true]],
    ['ABCDEFG1', [true, true]],
    ['abc1', [false, true]],
    ['12345678', [true, false]],
    ['äöüßéñ12', [true, false]],
  ])('%s meets %j', (password, met) => {
    expect(passwordRules(password).map((rule) => rule.met)).toEqual(met);
  });
});

describe('codeDigits', () => {
  it.each([
    ['123 456', '123456'],
    ['12-34-56', '123456'],
    ['1234567', '123456'],
    ['12a', '12'],
    ['', ''],
  ])('%j keeps %j', (typed, kept) => {
    expect(codeDigits(typed)).toBe(kept);
  });
});

describe('factorFriendlyName', () => {
  const now = new Date('2026-12-20T18:04:33.120Z');
  it.each([
    [[], 'Authenticator 2026-12-20T18:04'],
    [['Authenticator 2026-12-20T18:04'], 'Authenticator 2026-12-20T18:04:33'],
    [['Authenticator 2026-12-20T18:04', 'Authenticator 2026-12-20T18:04:33'], 'Authenticator 2026-12-20T18:04:33 (2)'],
    [['Phone', null], 'Authenticator 2026-12-20T18:04'],
  ])('with %j taken is %s', (taken, name) => {
    expect(factorFriendlyName(now, taken)).toBe(name);
  });
});

describe('qrImageSource', () => {
  it('keeps a data address and encodes SVG text into one', () => {
    expect(qrImageSource('data:image/svg+xml;utf-8,<svg/>')).toBe('data:image/svg+xml;utf-8,<svg/>');
    expect(qrImageSource('<svg a="b"/>')).toBe('data:image/svg+xml;utf-8,%3Csvg%20a%3D%22b%22%2F%3E');
  });
});

describe('linkErrorText', () => {
  it.each([
    ['?error_description=Email+link+is+invalid', '', 'Email link is invalid'],
    [
      '',
      '#error=access_denied&error_description=Email+link+is+invalid+or+has+expired',
      'Email link is invalid or has expired',
    ],
    ['?code=abc', '', null],
  ])('%s %s gives %j', (search, hash, text) => {
    expect(linkErrorText(search, hash)).toBe(text);
  });
});

describe('passwordResetAddress', () => {
  it.each([
    [false, 'https://tavrel.example', '/auth/reset/'],
    [true, 'https://tavrel.example', 'https://tavrel.example/auth/reset/'],
    [true, '', '/auth/reset/'],
  ])('in the app: %s, public site %j: %s', (host, site, address) => {
    expect(passwordResetAddress(host, site)).toBe(address);
  });
});
