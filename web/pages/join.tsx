import { pageAccountSession } from '../data/accountSession';
import { AuthProvider } from '../data/auth';
import { AppPageGate } from '../workspace/account/AppPageGate';
import { JoinFolder } from '../workspace/join/JoinFolder';
import { mount } from './mount';

mount(
  <AuthProvider accounts={pageAccountSession()}>
    <AppPageGate>
      <JoinFolder />
    </AppPageGate>
  </AuthProvider>,
);
