import { AuthProvider } from '../data/auth';
import { mount } from './mount';
import { CardPage } from './site/SitePage';

// Invites need accounts, which this build does not carry.
mount(
  <AuthProvider>
    <CardPage title="Join folder · Tavrel" cardTitle="Join a folder">
      <p>Sharing isn’t available on this installation.</p>
      <a className="btn btn-primary" href="/app/">
        Go to my notes
      </a>
    </CardPage>
  </AuthProvider>,
);
