/** The five account pages, by the path they live at. */
export type AccountPageKind = 'login' | 'signup' | 'mfa' | 'reset' | 'callback';

/** The card heading a page opens with. */
export interface AccountPageHeading {
  cardTitle: string;
  subtitle?: string;
}

export const ACCOUNT_PAGES: Record<AccountPageKind, AccountPageHeading> = {
  login: { cardTitle: 'Welcome back', subtitle: 'Sign in to sync your notes and team folders.' },
  signup: {
    cardTitle: 'Create your free account',
    subtitle: 'Back up your notes, sync across devices and share folders with your squad.',
  },
  mfa: { cardTitle: 'Two-factor check', subtitle: 'Enter the 6-digit code from your authenticator app.' },
  reset: { cardTitle: 'Reset your password', subtitle: 'We’ll email you a link to choose a new one.' },
  callback: { cardTitle: 'Almost there' },
};

const PATHS: Record<string, AccountPageKind> = {
  '/auth/login/': 'login',
  '/auth/signup/': 'signup',
  '/auth/mfa/': 'mfa',
  '/auth/reset/': 'reset',
  '/auth/callback/': 'callback',
};

export function accountPageFor(pathname: string): AccountPageKind {
  const path = pathname.endsWith('/') ? pathname : `${pathname}/`;
  return PATHS[path] ?? 'login';
}
