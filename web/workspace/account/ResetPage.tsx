import { useEffect, useState, type FormEvent } from 'react';
import type { SupabaseClient } from '@supabase/supabase-js';
import { useAuth } from '../../data/auth';
import { friendlyError } from '../../data/friendlyError';
import { siteOrigin } from '../../data/siteOrigin';
import { ACCOUNT_PAGES } from './accountPages';
import { AccountFrame, EmailField, FormAlert, PasswordField, ProgressButton } from './AccountFrame';
import { secondFactorPage } from './returnTarget';

export const UPDATE_PASSWORD_PAGE = '/auth/reset/?mode=update';

/** "/auth/reset/": asks for a reset mail, or, opened from that mail ("?mode=update"), sets the new password. */
export function ResetPage({ client, mode }: { client: SupabaseClient; mode: string | null }) {
  return mode === 'update' ? <ChooseNewPassword client={client} /> : <RequestResetMail client={client} />;
}

function RequestResetMail({ client }: { client: SupabaseClient }) {
  const [email, setEmail] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sentTo, setSentTo] = useState<string | null>(null);

  const send = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setError(null);
    const address = email.trim();
    const { error: refused } = await client.auth.resetPasswordForEmail(address, {
      redirectTo: `${siteOrigin()}${UPDATE_PASSWORD_PAGE}`,
    });
    if (refused) setError(friendlyError(refused));
    else setSentTo(address);
    setBusy(false);
  };

  const heading = ACCOUNT_PAGES.reset;
  return (
    <AccountFrame
      cardTitle={heading.cardTitle}
      subtitle={heading.subtitle}
      footer={<a href="/auth/login/">Back to sign in</a>}
    >
      {sentTo !== null ? (
        <p>
          If an account exists for <strong>{sentTo}</strong>, a reset link is on its way. Open it on this device.
        </p>
      ) : (
        <form className="account-form" onSubmit={(event) => void send(event)}>
          <EmailField value={email} onChange={setEmail} />
          <FormAlert text={error} />
          <ProgressButton busy={busy}>Send reset link</ProgressButton>
        </form>
      )}
    </AccountFrame>
  );
}

function ChooseNewPassword({ client }: { client: SupabaseClient }) {
  const auth = useAuth();
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (auth.status === 'needs-mfa') window.location.replace(secondFactorPage(UPDATE_PASSWORD_PAGE));
  }, [auth.status]);

  if (auth.status === 'guest') {
    return (
      <AccountFrame cardTitle="Link expired" footer={<a href="/auth/reset/">Send a new link</a>}>
        <p>
          This reset link is invalid or has expired, or it was opened in a different browser. Request a new one and open
          it on this device.
        </p>
      </AccountFrame>
    );
  }
  if (auth.status !== 'signed-in') {
    return (
      <AccountFrame cardTitle="Choose a new password">
        <p className="muted">Checking your link…</p>
      </AccountFrame>
    );
  }

  const save = async (event: FormEvent) => {
    event.preventDefault();
    setError(null);
    if (password.length < 8) {
      setError('Use at least 8 characters.');
      return;
    }
    setBusy(true);
    const { error: refused } = await client.auth.updateUser({ password });
    if (refused) {
      setError(friendlyError(refused));
      setBusy(false);
      return;
    }
    window.location.replace('/app/');
  };

  return (
    <AccountFrame cardTitle="Choose a new password">
      <form className="account-form" onSubmit={(event) => void save(event)}>
        <PasswordField label="New password" hint="At least 8 characters." value={password} onChange={setPassword} />
        <FormAlert text={error} />
        <ProgressButton busy={busy}>Save password</ProgressButton>
      </form>
    </AccountFrame>
  );
}
