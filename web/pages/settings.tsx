import { pageAccountSession } from '../data/accountSession';
import { AuthProvider } from '../data/auth';
import { SettingsScreen } from '../workspace/settings/SettingsScreen';
import { mount } from './mount';
import '../theme.css';

mount(
  <AuthProvider accounts={pageAccountSession()}>
    <SettingsScreen />
  </AuthProvider>,
);
