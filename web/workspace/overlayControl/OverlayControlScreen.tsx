import { useAuth } from '../../data/auth';
import { useGames } from '../../data/hooks';
import { useHostGameSync } from '../library/useHostGameSync';
import { OverlayControl } from './OverlayControl';
import { RailPage } from './RailPage';

/** "/app/overlay/": what the overlay shows, the free overlay, and pinning to running games. */
export function OverlayControlScreen() {
  const auth = useAuth();
  // This page also keeps the host's detection lists in step with the game list.
  useHostGameSync(useGames(auth.db));
  const queryGameId = new URLSearchParams(window.location.search).get('g');
  return (
    <RailPage title="Overlay · Tavrel" overlayActive>
      <OverlayControl db={auth.db} queryGameId={queryGameId} />
    </RailPage>
  );
}
