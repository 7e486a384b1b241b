import { describe, expect, it } from 'vitest';
import { ACCOUNT_PAGES, accountPageFor } from './accountPages';

describe('accountPageFor', () => {
  it.each([
    ['/auth/login/', 'Welcome back'],
    ['/auth/signup/', 'Create your free account'],
    ['/auth/mfa/', 'Two-factor check'],
    ['/auth/reset/', 'Reset your password'],
    ['/auth/callback', 'Almost there'],
    ['/auth/unknown/', 'Welcome back'],
  ])('%s is headed "%s"', (path, title) => {
    expect(ACCOUNT_PAGES[accountPageFor(path)].cardTitle).toBe(title);
  });
});
