/** The card heading of each sign-in page, by path. */
export interface AccountPage {
  cardTitle: string;
  subtitle?: string;
}

const PAGES: Record<string, AccountPage> = {
  '/auth/login/': { cardTitle: 'Welcome back', subtitle: 'Sign in to sync your notes and team folders.' },
  '/auth/signup/': {
    cardTitle: 'Create your free account',
    subtitle: 'Back up your notes, sync across devices and share folders with your squad.',
  },
  '/auth/mfa/': { cardTitle: 'Two-factor check', subtitle: 'Enter the 6-digit code from your authenticator app.' },
  '/auth/reset/': { cardTitle: 'Reset your password', subtitle: 'We’ll email you a link to choose a new one.' },
  '/auth/callback/': { cardTitle: 'Almost there' },
};

export function accountPageFor(pathname: string): AccountPage {
  const path = pathname.endsWith('/') ? pathname : `${pathname}/`;
  return PAGES[path] ?? PAGES['/auth/login/'];
}
