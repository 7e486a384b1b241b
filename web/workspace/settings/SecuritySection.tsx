import { useCallback, useEffect, useState } from 'react';
import type { Factor, SupabaseClient } from '@supabase/supabase-js';
import { friendlyError } from '../../data/friendlyError';
import { CODE_LENGTH, factorFriendlyName, qrImageSource } from '../account/accountRules';
import { CodeField } from '../account/CodeField';
import { ShieldIcon } from './icons';
import { SettingsSection } from './SettingsSection';

const COPIED_FOR_MS = 1500;

interface Enrolment {
  id: string;
  qrSource: string;
  secret: string;
}

/** The question asked before a factor is removed. */
export function removalQuestion(factorCount: number): string {
  return factorCount === 1
    ? 'Turn off two-factor authentication? Your account will be protected by your password only.'
    : 'Remove this authenticator?';
}

/** Two-factor sign-in: the verified authenticators, adding one (QR code or key, then a code) and removing one. */
export function SecuritySection({ client, refresh }: { client: SupabaseClient; refresh: () => Promise<void> }) {
  const [factors, setFactors] = useState<Factor[]>([]);
  const [enrolment, setEnrolment] = useState<Enrolment | null>(null);
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [copied, setCopied] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const listFactors = useCallback(async () => {
    const { data, error: refused } = await client.auth.mfa.listFactors();
    if (refused) throw refused;
    return data;
  }, [client]);

  const showFactors = useCallback(async () => {
    try {
      setFactors((await listFactors()).totp);
    } catch (failure) {
      setError(friendlyError(failure));
    }
  }, [listFactors]);

  useEffect(() => {
    void showFactors();
  }, [showFactors]);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_FOR_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(friendlyError(failure));
    }
    setBusy(false);
  };

  const startEnrolment = () =>
    run(async () => {
      const listed = await listFactors();
      for (const factor of listed.all.filter((each) => each.status === 'unverified')) {
        const removed = await client.auth.mfa.unenroll({ factorId: factor.id });
        if (removed.error) throw removed.error;
      }
      const kept = listed.all.filter((each) => each.status !== 'unverified').map((each) => each.friendly_name);
      const { data, error: refused } = await client.auth.mfa.enroll({
        factorType: 'totp',
        friendlyName: factorFriendlyName(new Date(), kept),
      });
      if (refused) throw refused;
      if (data.type !== 'totp') return;
      setEnrolment({ id: data.id, qrSource: qrImageSource(data.totp.qr_code), secret: data.totp.secret });
      setCode('');
    });

  const verify = (entered: string) => {
    if (!enrolment || entered.length !== CODE_LENGTH || busy) return;
    void run(async () => {
      const { error: refused } = await client.auth.mfa.challengeAndVerify({ factorId: enrolment.id, code: entered });
      if (refused) {
        setCode('');
        throw refused;
      }
      setEnrolment(null);
      setFactors((await listFactors()).totp);
      await refresh();
    });
  };

  const cancel = () =>
    run(async () => {
      if (enrolment) await client.auth.mfa.unenroll({ factorId: enrolment.id });
      setEnrolment(null);
    });

  const remove = (factor: Factor) => {
    if (!window.confirm(removalQuestion(factors.length))) return;
    void run(async () => {
      const { error: refused } = await client.auth.mfa.unenroll({ factorId: factor.id });
      if (refused) throw refused;
      setFactors((await listFactors()).totp);
      await refresh();
    });
  };

  const copySecret = async () => {
    if (!enrolment) return;
    await navigator.clipboard.writeText(enrolment.secret);
    setCopied(true);
  };

  const on = factors.length > 0;
  const errorLine = error ? (
    <p className="settings-error" role="alert">
      {error}
    </p>
  ) : null;
  return (
    <SettingsSection icon={<ShieldIcon />} title="Security">
      <div className="settings-security-head">
        <span className="settings-row-label">Two-factor authentication</span>
        <span className={on ? 'settings-badge on' : 'settings-badge'}>{on ? 'On' : 'Off'}</span>
      </div>
      <p className="settings-text muted">
        Ask for a 6-digit code from an authenticator app (Google Authenticator, Authy, 1Password, …) when signing in.
      </p>
      {factors.length ? (
        <ul className="settings-factors" aria-label="Authenticators">
          {factors.map((factor) => (
            <li key={factor.id} className="settings-factor">
              <span>
                {factor.friendly_name || 'Authenticator app'}{' '}
                <span className="faint">· added {new Date(factor.created_at).toLocaleDateString()}</span>
              </span>
              <button type="button" className="btn btn-danger" disabled={busy} onClick={() => remove(factor)}>
                Remove
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      {enrolment ? (
        <div className="settings-enrolment">
          <ol className="settings-steps">
            <li>Open your authenticator app and scan this QR code.</li>
            <li>Enter the 6-digit code it shows.</li>
          </ol>
          <img className="settings-qr" src={enrolment.qrSource} alt="QR code for your authenticator app" />
          <p className="settings-text">
            Can’t scan? Enter this key manually:{' '}
            <button type="button" className="btn settings-secret" onClick={() => void copySecret()}>
              {enrolment.secret}
            </button>{' '}
            {copied ? <span className="settings-saved">Copied</span> : null}
          </p>
          <CodeField value={code} onChange={setCode} onComplete={verify} disabled={busy} autoFocus />
          {errorLine}
          <div className="settings-actions">
            <button
              type="button"
              className="btn btn-primary"
              disabled={busy || code.length !== CODE_LENGTH}
              aria-busy={busy}
              onClick={() => verify(code)}
            >
              Verify &amp; turn on
            </button>
            <button type="button" className="btn" onClick={() => void cancel()}>
              Cancel
            </button>
          </div>
        </div>
      ) : (
        <>
          {errorLine}
          <div className="settings-actions">
            {on ? (
              <button type="button" className="btn" disabled={busy} onClick={() => void startEnrolment()}>
                Add a backup authenticator
              </button>
            ) : (
              <button type="button" className="btn btn-primary" disabled={busy} onClick={() => void startEnrolment()}>
                Set up two-factor authentication
              </button>
            )}
          </div>
          {on ? (
            <p className="settings-note">Tip: add a second device as a backup, in case you lose your phone.</p>
          ) : null}
        </>
      )}
    </SettingsSection>
  );
}
