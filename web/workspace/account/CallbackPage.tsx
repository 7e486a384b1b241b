import { useEffect } from 'react';
import { useAuth } from '../../data/auth';
import { ACCOUNT_PAGES } from './accountPages';
import { AccountFrame } from './AccountFrame';

/** The error a mail link brought back, from the query or the fragment ("+" read as a space), or null. */
export function linkErrorText(search: string, hash: string): string | null {
  const query = new URLSearchParams(search.replace(/^\?/, ''));
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  return query.get('error_description') || fragment.get('error_description') || null;
}

/** "/auth/callback/": where confirmation links return; the cloud client signs in from the address itself. */
export function CallbackPage({ errorText }: { errorText: string | null }) {
  const auth = useAuth();
  useEffect(() => {
    if (auth.status === 'signed-in') window.location.replace('/app/');
    if (auth.status === 'needs-mfa') window.location.replace('/auth/mfa/');
  }, [auth.status]);

  if (errorText !== null || auth.status === 'guest') {
    return (
      <AccountFrame cardTitle={ACCOUNT_PAGES.callback.cardTitle} footer={<a href="/auth/login/">Go to sign in</a>}>
        <p>
          {errorText !== null ? `${errorText}. ` : ''}
          If you just confirmed your email, it’s done. Sign in to continue. (Links only sign you in automatically in the
          browser you signed up with.)
        </p>
      </AccountFrame>
    );
  }
  return (
    <AccountFrame cardTitle="Signing you in…">
      <p className="muted">One moment.</p>
    </AccountFrame>
  );
}
