import { mount } from './mount';
import { SitePage } from './site/SitePage';

mount(
  <SitePage title="How to use · Tavrel">
    <h1>How Tavrel works</h1>
    <ol className="site-steps">
      <li>
        <strong>Add a game.</strong>{' '}
        <span className="muted">Pick it from the list, or type any name for a custom game.</span>
      </li>
      <li>
        <strong>Make folders.</strong>{' '}
        <span className="muted">Raid prep, builds, team strats: every game has its own folders.</span>
      </li>
      <li>
        <strong>Write notes.</strong>{' '}
        <span className="muted">Type / in a note for checklists, counters, sliders, callouts and tables.</span>
      </li>
      <li>
        <strong>Play with the overlay.</strong>{' '}
        <span className="muted">
          In the desktop app, pin a note to your game. <kbd>Alt+N</kbd> shows or hides the overlay, <kbd>Alt+L</kbd>{' '}
          locks it so clicks pass through to the game. Both hotkeys can be changed in Settings.
        </span>
      </li>
    </ol>
    <h2>Tip: borderless windowed</h2>
    <p className="muted">
      Set your game to borderless windowed. Exclusive fullscreen hides overlay windows. The overlay is a normal window,
      never injected into the game.
    </p>
    <h2>Where your notes live</h2>
    <p className="muted">Without an account, notes are kept in this browser on this device only.</p>
  </SitePage>,
);
