import { pageAccountSession } from '../data/accountSession';
import { AuthProvider } from '../data/auth';
import { cloudClient } from '../data/cloudClient';
import { AccountPage } from '../workspace/account/AccountPages';
import { accountPageFor } from '../workspace/account/accountPages';
import { mount } from './mount';

// The five sign-in pages share this entry. The address is read before the
// cloud client starts, since it takes sign-in codes out of it.
const start = { search: window.location.search, hash: window.location.hash };
const kind = accountPageFor(window.location.pathname);

mount(
  <AuthProvider accounts={pageAccountSession()}>
    <AccountPage kind={kind} client={cloudClient()} start={start} />
  </AuthProvider>,
);
