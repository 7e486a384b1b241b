import { mount } from './mount';
import { SitePage } from './site/SitePage';

mount(
  <SitePage title="Download · Tavrel">
    <h1>Tavrel for Windows</h1>
    <p className="site-lead">
      The desktop app adds what a browser cannot: it notices when your game is running and shows a note in a small,
      always-on-top overlay above it.
    </p>
    <div className="card">
      <p>
        <strong>Version 0.2.1</strong> <span className="muted">· Windows</span>
      </p>
      <p className="muted">
        Installers are published with each release by whoever runs this site. Once installed, Tavrel checks for updates
        by itself and offers to restart when a new version is ready.
      </p>
    </div>
    <h2>Not on Windows?</h2>
    <p className="muted">
      The notes work in any modern browser; only the overlay needs the desktop app.{' '}
      <a href="/app/">Open your notes in the browser</a>.
    </p>
  </SitePage>,
);
