import { mount } from './mount';
import { SitePage } from './site/SitePage';

mount(
  <SitePage title="Page not found · Tavrel">
    <h1>Page not found</h1>
    <p className="site-lead">There is nothing at this address.</p>
    <div className="site-actions">
      <a className="btn btn-primary" href="/app/">
        Open your notes
      </a>
      <a className="btn" href="/">
        Go to the home page
      </a>
    </div>
  </SitePage>,
);
