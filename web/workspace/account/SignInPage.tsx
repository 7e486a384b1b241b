import { useState, type FormEvent } from 'react';
import type { SupabaseClient } from '@supabase/supabase-js';
import { useAuth } from '../../data/auth';
import { CONFIG } from '../../data/config';
import { errorMessage, friendlyError } from '../../data/friendlyError';
import { inHost } from '../../data/host';
import { siteOrigin } from '../../data/siteOrigin';
import { ACCOUNT_PAGES } from './accountPages';
import { AccountFrame, EmailField, FormAlert, PasswordField, ProgressButton } from './AccountFrame';
import { pageReturnTarget, secondFactorPage } from './returnTarget';

/**
 * The reset page to offer. Inside the desktop app a reset cannot finish (the
 * mailed link opens in the system browser, which lacks the app's sign-in), so
 * the public site's page is opened there instead.
 */
export function passwordResetAddress(host = inHost(), publicSite = CONFIG.siteOrigin): string {
  return host && publicSite ? `${publicSite}/auth/reset/` : '/auth/reset/';
}

type Resend = 'idle' | 'sending' | 'sent';

export function SignInPage({ client }: { client: SupabaseClient }) {
  const auth = useAuth();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [unconfirmed, setUnconfirmed] = useState(false);
  const [resend, setResend] = useState<Resend>('idle');

  const signIn = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setError(null);
    setUnconfirmed(false);
    setResend('idle');
    try {
      const { error: refused } = await client.auth.signInWithPassword({ email: email.trim(), password });
      if (refused) {
        setError(friendlyError(refused));
        setUnconfirmed(/email not confirmed/i.test(errorMessage(refused)));
        setBusy(false);
        return;
      }
      const target = pageReturnTarget();
      const { data: level } = await client.auth.mfa.getAuthenticatorAssuranceLevel();
      if (level?.nextLevel === 'aal2' && level.currentLevel !== 'aal2') {
        window.location.assign(secondFactorPage(target));
        return;
      }
      await auth.refresh();
      window.location.assign(target);
    } catch (failure) {
      setError(friendlyError(failure));
      setBusy(false);
    }
  };

  const resendConfirmation = async () => {
    setResend('sending');
    const { error: refused } = await client.auth.resend({
      type: 'signup',
      email: email.trim(),
      options: { emailRedirectTo: `${siteOrigin()}/auth/callback/` },
    });
    if (refused) {
      setError(friendlyError(refused));
      setResend('idle');
    } else {
      setResend('sent');
    }
  };

  const heading = ACCOUNT_PAGES.login;
  return (
    <AccountFrame
      cardTitle={heading.cardTitle}
      subtitle={heading.subtitle}
      footer={
        <>
          New here? <a href="/auth/signup/">Create a free account</a> · <a href="/app/">Continue as guest</a>
        </>
      }
    >
      <form className="account-form" onSubmit={(event) => void signIn(event)}>
        <EmailField value={email} onChange={setEmail} />
        <PasswordField label="Password" value={password} onChange={setPassword} current />
        <FormAlert text={error} />
        {unconfirmed ? (
          <ProgressButton
            type="button"
            primary={false}
            busy={resend === 'sending'}
            disabled={resend === 'sent'}
            onClick={() => void resendConfirmation()}
          >
            {resend === 'sent' ? 'Confirmation email sent. Check your inbox.' : 'Resend confirmation email'}
          </ProgressButton>
        ) : null}
        <ProgressButton busy={busy}>Sign in</ProgressButton>
      </form>
      <p className="account-aside">
        <a href={passwordResetAddress()}>Forgot your password?</a>
      </p>
    </AccountFrame>
  );
}
