import { useEffect, useId, useState, type FormEvent } from 'react';
import type { Session, SupabaseClient } from '@supabase/supabase-js';
import type { Profile } from '../../data/auth';
import { accountsConfigured } from '../../data/config';
import { friendlyError } from '../../data/friendlyError';
import { UserIcon } from './icons';
import { SettingsSection } from './SettingsSection';

/** The account card as a guest sees it: what guest mode means and the way to an account. */
export function GuestAccountSection({ accounts = accountsConfigured() }: { accounts?: boolean }) {
  return (
    <SettingsSection icon={<UserIcon />} title="Account">
      <p className="settings-text">
        You’re using Tavrel as a <strong>guest</strong>. Your notes live in this browser only. A free account backs them
        up, syncs them across devices and unlocks team folders.
      </p>
      {accounts ? (
        <div className="settings-actions">
          <a className="btn btn-primary" href="/auth/signup/">
            Create free account
          </a>
          <a className="btn" href="/auth/login/">
            Sign in
          </a>
        </div>
      ) : (
        <p className="settings-text faint">Accounts aren’t configured for this build yet.</p>
      )}
    </SettingsSection>
  );
}

const DISPLAY_NAME_MAX = 32;
const SAVED_FOR_MS = 1500;

interface SignedInAccountSectionProps {
  client: SupabaseClient;
  session: Session;
  profile: Profile | null;
  refresh: () => Promise<void>;
}

/** The signed-in user's e-mail and display name. */
export function SignedInAccountSection({ client, session, profile, refresh }: SignedInAccountSectionProps) {
  const profileName = profile?.displayName ?? '';
  const [name, setName] = useState(profileName);
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const [busy, setBusy] = useState(false);
  const hintId = useId();

  useEffect(() => setName(profileName), [profileName]);
  useEffect(() => {
    if (!saved) return;
    const timer = setTimeout(() => setSaved(false), SAVED_FOR_MS);
    return () => clearTimeout(timer);
  }, [saved]);

  const save = async (event: FormEvent) => {
    event.preventDefault();
    setError(null);
    const displayName = name.trim().slice(0, DISPLAY_NAME_MAX);
    if (!displayName) {
      setError('Display name can’t be empty.');
      return;
    }
    setBusy(true);
    try {
      const row = await client.from('profiles').update({ display_name: displayName }).eq('id', session.user.id);
      if (row.error) throw row.error;
      const user = await client.auth.updateUser({ data: { display_name: displayName } });
      if (user.error) throw user.error;
      await refresh();
      setSaved(true);
    } catch (failure) {
      setError(friendlyError(failure));
    }
    setBusy(false);
  };

  return (
    <SettingsSection icon={<UserIcon />} title="Account">
      <form className="settings-form" onSubmit={(event) => void save(event)}>
        <label className="settings-field">
          <span className="settings-row-label">Email</span>
          <input className="input" type="email" value={session.user.email ?? ''} disabled />
        </label>
        <label className="settings-field">
          <span className="settings-row-label">Display name</span>
          <input
            className="input"
            maxLength={DISPLAY_NAME_MAX}
            value={name}
            aria-describedby={hintId}
            onChange={(event) => setName(event.target.value)}
          />
          {error ? (
            <span id={hintId} className="settings-field-error" role="alert">
              {error}
            </span>
          ) : (
            <span id={hintId} className="settings-hint">
              Shown to teammates in shared folders.
            </span>
          )}
        </label>
        <div className="settings-actions">
          <button type="submit" className="btn btn-primary" disabled={busy}>
            Save
          </button>
          {saved ? <span className="settings-saved">Saved</span> : null}
        </div>
      </form>
    </SettingsSection>
  );
}
