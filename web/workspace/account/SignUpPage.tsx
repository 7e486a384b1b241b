import { useState, type FormEvent } from 'react';
import type { SupabaseClient } from '@supabase/supabase-js';
import { useAuth } from '../../data/auth';
import { friendlyError } from '../../data/friendlyError';
import { siteOrigin } from '../../data/siteOrigin';
import { passwordRules } from './accountRules';
import { ACCOUNT_PAGES } from './accountPages';
import { AccountFrame, EmailField, Field, FormAlert, PasswordField, ProgressButton } from './AccountFrame';

export const DISPLAY_NAME_MAX = 32;

export function SignUpPage({ client }: { client: SupabaseClient }) {
  const auth = useAuth();
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sentTo, setSentTo] = useState<string | null>(null);
  const rules = passwordRules(password);

  const signUp = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setError(null);
    const address = email.trim();
    const displayName = name.trim();
    try {
      const { data, error: refused } = await client.auth.signUp({
        email: address,
        password,
        options: {
          emailRedirectTo: `${siteOrigin()}/auth/callback/`,
          ...(displayName ? { data: { display_name: displayName } } : {}),
        },
      });
      if (refused) throw refused;
      if (data.session) {
        await auth.refresh();
        window.location.assign('/app/');
        return;
      }
      setSentTo(address);
    } catch (failure) {
      setError(friendlyError(failure));
    }
    setBusy(false);
  };

  if (sentTo !== null) {
    return (
      <AccountFrame cardTitle="Check your inbox" footer={<a href="/auth/login/">Back to sign in</a>}>
        <p>
          We sent a confirmation link to <strong>{sentTo}</strong>. Open it on this device to finish creating your
          account.
        </p>
        <p className="muted">Nothing there? Check spam, or sign in to get the email again.</p>
      </AccountFrame>
    );
  }

  const heading = ACCOUNT_PAGES.signup;
  return (
    <AccountFrame
      cardTitle={heading.cardTitle}
      subtitle={heading.subtitle}
      footer={
        <>
          Already have an account? <a href="/auth/login/">Sign in</a>
        </>
      }
    >
      <form className="account-form" onSubmit={(event) => void signUp(event)}>
        <Field label="Display name" hint="Shown to teammates in shared folders.">
          <input
            className="input"
            maxLength={DISPLAY_NAME_MAX}
            autoComplete="nickname"
            placeholder="Your gamertag"
            value={name}
            onChange={(event) => setName(event.target.value)}
          />
        </Field>
        <EmailField value={email} onChange={setEmail} />
        <PasswordField label="Password" value={password} onChange={setPassword} />
        <ul className="account-rules">
          {rules.map((rule) => (
            <li key={rule.label} className={rule.met ? 'met' : undefined}>
              {rule.label}
            </li>
          ))}
        </ul>
        <FormAlert text={error} />
        <ProgressButton busy={busy} disabled={!rules.every((rule) => rule.met)}>
          Create account
        </ProgressButton>
        <p className="account-field-hint">You can turn on two-factor authentication in Settings after signing up.</p>
      </form>
    </AccountFrame>
  );
}
