import { useEffect, useRef, useState, type FormEvent } from 'react';
import type { SupabaseClient } from '@supabase/supabase-js';
import { useAuth } from '../../data/auth';
import { friendlyError } from '../../data/friendlyError';
import { CODE_LENGTH } from './accountRules';
import { ACCOUNT_PAGES } from './accountPages';
import { AccountFrame, FormAlert, ProgressButton } from './AccountFrame';
import { CodeField } from './CodeField';
import { pageReturnTarget } from './returnTarget';

export function SecondFactorPage({ client }: { client: SupabaseClient }) {
  const auth = useAuth();
  const [factorId, setFactorId] = useState<string | null>(null);
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const checking = useRef(false);
  const leaving = useRef(false);
  // A verified code or a sign-out both changes the state (which leads away) and leaves: once is enough.
  const leave = (target: string) => {
    if (leaving.current) return;
    leaving.current = true;
    window.location.replace(target);
  };

  useEffect(() => {
    if (auth.status === 'guest') leave('/auth/login/');
    if (auth.status === 'signed-in') leave(pageReturnTarget());
  }, [auth.status]);

  const waiting = auth.status === 'needs-mfa';
  useEffect(() => {
    if (!waiting) return;
    let current = true;
    void client.auth.mfa.listFactors().then(({ data, error: refused }) => {
      if (!current) return;
      if (refused) return setError(friendlyError(refused));
      const first = data.totp[0];
      if (first) setFactorId(first.id);
      else setError('No authenticator is set up for this account.');
    });
    return () => {
      current = false;
    };
  }, [waiting, client]);

  const verify = async (entered: string) => {
    if (!factorId || entered.length !== CODE_LENGTH || checking.current) return;
    checking.current = true;
    setBusy(true);
    setError(null);
    const { error: refused } = await client.auth.mfa.challengeAndVerify({ factorId, code: entered });
    if (refused) {
      setCode('');
      setError(friendlyError(refused));
      setBusy(false);
      checking.current = false;
      return;
    }
    await auth.refresh();
    leave(pageReturnTarget());
  };

  // A code typed or pasted before the factor was known goes in once it is.
  useEffect(() => {
    if (factorId) void verify(code);
  }, [factorId]);

  const useAnotherAccount = async () => {
    await auth.signOut();
    leave('/auth/login/');
  };

  const heading = ACCOUNT_PAGES.mfa;
  return (
    <AccountFrame
      cardTitle={heading.cardTitle}
      subtitle={heading.subtitle}
      footer={
        <>
          <button type="button" className="account-footer-button" onClick={() => void useAnotherAccount()}>
            Use a different account
          </button>
          <p className="account-aside">
            Lost your device? If you added a backup authenticator in Settings, use its code instead.
          </p>
        </>
      }
    >
      <form
        className="account-form"
        onSubmit={(event: FormEvent) => {
          event.preventDefault();
          void verify(code);
        }}
      >
        <CodeField
          value={code}
          onChange={setCode}
          onComplete={(entered) => void verify(entered)}
          disabled={busy}
          autoFocus
        />
        <FormAlert text={error} />
        <ProgressButton busy={busy} disabled={code.length !== CODE_LENGTH || !factorId}>
          Verify
        </ProgressButton>
      </form>
    </AccountFrame>
  );
}
