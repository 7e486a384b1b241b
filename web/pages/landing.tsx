import { mount } from './mount';
import { SitePage } from './site/SitePage';

mount(
  <SitePage title="Tavrel">
    <h1>Your game notes, right over the game.</h1>
    <p className="site-lead">
      Tavrel keeps strats, builds, quest lists and session notes per game, and shows the one you need in a small overlay
      above the game while you play.
    </p>
    <div className="site-actions">
      <a className="btn btn-primary" href="/app/">
        Open your notes
      </a>
      <a className="btn" href="/download/">
        Get the desktop app
      </a>
    </div>
    <div className="site-grid">
      <div className="card">
        <h3>Folders per game</h3>
        <p className="muted">Each game gets its own folders and notes. Pick from the list or add any game by name.</p>
      </div>
      <div className="card">
        <h3>Notes that do things</h3>
        <p className="muted">Checklists, counters, sliders, callouts and sortable tables: type / in a note.</p>
      </div>
      <div className="card">
        <h3>In-game overlay</h3>
        <p className="muted">
          The desktop app notices when your game runs and pins a note above it. Hotkeys show, hide and lock it.
        </p>
      </div>
      <div className="card">
        <h3>No account needed</h3>
        <p className="muted">Without an account your notes stay in this browser, on this device.</p>
      </div>
    </div>
  </SitePage>,
);
