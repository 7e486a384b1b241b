import { pageAccountSession } from '../data/accountSession';
import { AuthProvider } from '../data/auth';
import { AppPageGate } from '../workspace/account/AppPageGate';
import { mount } from './mount';
import { CardPage } from './site/SitePage';

// Joining shared folders comes with sharing; until then the page says so.
mount(
  <AuthProvider accounts={pageAccountSession()}>
    <AppPageGate>
      <CardPage title="Join folder · Tavrel" cardTitle="Join a folder">
        <p>Sharing isn’t available on this installation.</p>
        <a className="btn btn-primary" href="/app/">
          Go to my notes
        </a>
      </CardPage>
    </AppPageGate>
  </AuthProvider>,
);
