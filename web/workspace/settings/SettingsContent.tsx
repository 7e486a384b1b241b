import type { AuthState } from '../../data/auth';
import { cloudClient } from '../../data/cloudClient';
import { useInHost } from '../../data/hostHooks';
import { GuestAccountSection, SignedInAccountSection } from './AccountSection';
import { DataSection } from './DataSection';
import { DesktopAppSettings } from './DesktopAppSettings';
import { BackIcon } from './icons';
import { SecuritySection } from './SecuritySection';
import './settings.css';

/** What the settings page reads of the auth state. */
export type SettingsAuth = Pick<AuthState, 'status' | 'db' | 'session' | 'profile' | 'refresh'>;

/** The settings page's centred column. */
export function SettingsContent({ auth }: { auth: SettingsAuth }) {
  const host = useInHost();
  const client = cloudClient();
  const signedIn = auth.status === 'signed-in' && auth.session !== null;
  return (
    <div className="settings-page">
      <a className="settings-back" href="/app/">
        <BackIcon />
        Back to notes
      </a>
      <h1>Settings</h1>
      {auth.status === 'guest' && <GuestAccountSection />}
      {signedIn && client && auth.session && (
        <>
          <SignedInAccountSection
            client={client}
            session={auth.session}
            profile={auth.profile}
            refresh={auth.refresh}
          />
          <SecuritySection client={client} refresh={auth.refresh} />
        </>
      )}
      {host && <DesktopAppSettings />}
      <DataSection db={auth.db} signedIn={auth.status === 'signed-in'} />
    </div>
  );
}
