import { useAuth } from '../../data/auth';
import { RailPage } from '../overlayControl/RailPage';
import { SettingsContent } from './SettingsContent';

/** "/app/settings/": account, desktop app and the data kept on this device. */
export function SettingsScreen() {
  const auth = useAuth();
  return (
    <RailPage title="Settings · Tavrel">
      <SettingsContent auth={auth} />
    </RailPage>
  );
}
