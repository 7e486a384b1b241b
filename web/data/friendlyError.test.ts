import { describe, expect, it } from 'vitest';
import { friendlyError } from './friendlyError';

const TOTP = "That code didn't work. Codes change every 30 seconds — try the current one.";

describe('friendlyError', () => {
  it.each([
    ['Invalid login credentials', 'Wrong email or password.'],
    ['Email not confirmed', 'Please confirm your email first — check your inbox.'],
    ['User already registered', 'An account with this email already exists. Try signing in.'],
    ['Password should be at least 8 characters.', 'Password is too short (at least 8 characters).'],
    ['Invalid TOTP code entered', TOTP],
    ['invalid MFA challenge', TOTP],
    ['OTP has expired', TOTP],
    ['Token (otp) is invalid', TOTP],
    ['Email rate limit exceeded', 'Too many attempts. Wait a minute and try again.'],
    ['Too many requests', 'Too many attempts. Wait a minute and try again.'],
    ['TypeError: Failed to fetch', "Can't reach the server. Check your connection."],
    ['NetworkError when attempting to fetch resource.', "Can't reach the server. Check your connection."],
    ['expired otp', 'expired otp'],
    ['Something else broke', 'Something else broke'],
  ])('%j shows %j', (message, shown) => {
    expect(friendlyError(new Error(message))).toBe(shown);
  });

  it('reads plain objects with a message and falls back to the text form', () => {
    expect(friendlyError({ message: 'Invalid login credentials', status: 400 })).toBe('Wrong email or password.');
    expect(friendlyError('network down')).toBe("Can't reach the server. Check your connection.");
    expect(friendlyError(42)).toBe('42');
  });

  it('takes the first matching row', () => {
    expect(friendlyError(new Error('Invalid login credentials: too many attempts'))).toBe('Wrong email or password.');
  });
});
