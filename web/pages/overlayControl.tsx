import { pageAccountSession } from '../data/accountSession';
import { AuthProvider } from '../data/auth';
import { OverlayControlScreen } from '../workspace/overlayControl/OverlayControlScreen';
import { mount } from './mount';
import '../theme.css';

mount(
  <AuthProvider accounts={pageAccountSession()}>
    <OverlayControlScreen />
  </AuthProvider>,
);
