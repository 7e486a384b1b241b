import { accountsConfigured } from '../../data/config';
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
