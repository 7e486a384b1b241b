import type { AuthStatus } from '../../data/auth';
import type { LocalCache } from '../../data/localCache';
import { useInHost } from '../../data/hostHooks';
import { GuestAccountSection } from './AccountSection';
import { DataSection } from './DataSection';
import { DesktopAppSettings } from './DesktopAppSettings';
import { BackIcon } from './icons';
import './settings.css';

export interface SettingsContentProps {
  status: AuthStatus;
  db: LocalCache | null;
}

/** The settings page's centred column. */
export function SettingsContent({ status, db }: SettingsContentProps) {
  const host = useInHost();
  const signedIn = status === 'signed-in';
  return (
    <div className="settings-page">
      <a className="settings-back" href="/app/">
        <BackIcon />
        Back to notes
      </a>
      <h1>Settings</h1>
      {status === 'guest' && <GuestAccountSection />}
      {host && <DesktopAppSettings />}
      <DataSection db={db} signedIn={signedIn} />
    </div>
  );
}
