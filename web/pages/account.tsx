import { AuthProvider } from '../data/auth';
import { accountPageFor } from './accountPages';
import { mount } from './mount';
import { CardPage } from './site/SitePage';

// The five sign-in pages share this entry. This build carries no cloud
// service, so each says plainly that accounts are off and guest mode works.
const page = accountPageFor(window.location.pathname);

mount(
  <AuthProvider>
    <CardPage title="Account · Tavrel" cardTitle={page.cardTitle} subtitle={page.subtitle}>
      <p>
        Accounts aren’t switched on for this build yet. The site owner still needs to connect Supabase (see the README).
        Guest mode works fully.
      </p>
      <a className="btn btn-primary" href="/app/">
        Continue as guest
      </a>
    </CardPage>
  </AuthProvider>,
);
