import type { ReactNode } from 'react';
import { useAuth } from '../../data/auth';
import { useGames } from '../../data/hooks';
import { AccountMenu } from '../account/AccountMenu';
import { PageFrame } from '../frame/PageFrame';
import { GameRail } from '../library/GameRail';
import { AppPageGate } from '../account/AppPageGate';
import './railPage.css';

export interface RailPageProps {
  /** The document title. */
  title: string;
  /** Marks the rail's "Overlay" entry as the current page. */
  overlayActive?: boolean;
  children: ReactNode;
}

/**
 * A main-window page beside the notes workspace: the game rail on the left
 * (games lead back into the workspace) and one scrolling centred column.
 */
export function RailPage({ title, overlayActive = false, children }: RailPageProps) {
  return (
    <PageFrame title={title}>
      <AppPageGate>
        <RailColumns overlayActive={overlayActive}>{children}</RailColumns>
      </AppPageGate>
    </PageFrame>
  );
}

function RailColumns({ overlayActive, children }: { overlayActive: boolean; children: ReactNode }) {
  const auth = useAuth();
  const games = useGames(auth.db);
  return (
    <div className="rail-page">
      <GameRail
        games={games ?? []}
        activeGameId={null}
        overlayActive={overlayActive}
        onSelect={(gameId) => window.location.assign(`/app/?g=${encodeURIComponent(gameId)}`)}
        onAdd={() => window.location.assign('/app/?add=1')}
        footer={<AccountMenu look="compact" />}
      />
      <main className="rail-page-main">
        <div className="rail-page-column">{children}</div>
      </main>
    </div>
  );
}
