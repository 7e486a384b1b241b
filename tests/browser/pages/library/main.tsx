// Test page for the game library views over a real local cache: the rail, the
// add-game dialog and the game options menu as the workspace wires them, and
// the detection panel against a scripted stand-in for the desktop shell.
// "?db=" names the cache, so each test starts empty; "?view=detect" shows the
// detection panel for the game "?game=" (id) instead.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import type { GameBinding } from '../../../../web/data/host';
import { createHostStandIn } from '../../../../web/data/hostStandIn';
import { openCache } from '../../../../web/data/localCache';
import { useGames } from '../../../../web/data/hooks';
import { isLive } from '../../../../web/data/listOrder';
import type { GameRecord } from '../../../../web/data/records';
import { AddGameDialog } from '../../../../web/workspace/library/AddGameDialog';
import { addChosenGame } from '../../../../web/workspace/library/addChosenGame';
import { GameDetectionPanel } from '../../../../web/workspace/library/GameDetectionPanel';
import { GameOptionsMenu } from '../../../../web/workspace/library/GameOptionsMenu';
import { GameRail } from '../../../../web/workspace/library/GameRail';
import '../../../../web/theme.css';

const params = new URLSearchParams(location.search);
const db = openCache(params.get('db') ?? 'tavrel-guest');

/** A game the fake host knows: its default executables and the user's override, if any. */
interface HostGame {
  gameId: string;
  name: string;
  defaults: string[];
  override: string | null;
}

interface LibraryHost {
  /** Commands the page sent with their arguments, in order. */
  calls: { command: string; args: Record<string, unknown> }[];
  games: HostGame[];
  processes: string[];
  /** Commands that fail from now on. */
  failing: string[];
  /** Commands whose answers wait for `release`. */
  held: string[];
  release(command: string): void;
}

declare global {
  interface Window {
    libraryHost: LibraryHost;
    /** The fake host's starting state, put in place by the test before the page loads. */
    libraryHostInit?: { games?: HostGame[]; processes?: string[]; held?: string[]; pendingUpdate?: string };
    library: { games(): Promise<GameRecord[]> };
  }
}

const waiting = new Map<string, (() => void)[]>();
// Every command is answered by `settle` below (held, failing or answered).
const standIn = createHostStandIn({
  answers: new Proxy({}, { get: (_, command: string) => (args: Record<string, unknown>) => settle(command, args) }),
});
const libraryHost: LibraryHost = {
  calls: standIn.calls,
  games: window.libraryHostInit?.games ?? [],
  processes: window.libraryHostInit?.processes ?? [],
  failing: [],
  held: window.libraryHostInit?.held ?? [],
  release(command) {
    this.held = this.held.filter((name) => name !== command);
    for (const answer of waiting.get(command) ?? []) answer();
    waiting.delete(command);
  },
};
window.libraryHost = libraryHost;
window.library = {
  // Every row not deleted, in the order stored.
  games: async () => (await db.games.toArray()).filter(isLive),
};

function answer(command: string, args: Record<string, unknown>): unknown {
  switch (command) {
    case 'get_bindings':
      return libraryHost.games.map((game): GameBinding => ({
        gameId: game.gameId,
        name: game.name,
        processes: game.override ? [game.override] : [...game.defaults],
        isOverride: game.override !== null,
      }));
    case 'list_processes':
      return [...libraryHost.processes];
    case 'update_pending':
      return window.libraryHostInit?.pendingUpdate ?? null;
    case 'set_binding': {
      const game = libraryHost.games.find((entry) => entry.gameId === args.gameId);
      if (game) game.override = typeof args.process === 'string' && args.process.trim() ? args.process.trim() : null;
      return null;
    }
    default:
      return null;
  }
}

function settle(command: string, args: Record<string, unknown>): Promise<unknown> {
  const result = () =>
    libraryHost.failing.includes(command)
      ? Promise.reject('database is locked')
      : Promise.resolve(answer(command, args));
  if (!libraryHost.held.includes(command)) return result();
  return new Promise<void>((resolve) => waiting.set(command, [...(waiting.get(command) ?? []), () => resolve()])).then(
    result,
  );
}
if (params.has('host')) standIn.install();

function Library() {
  const games = useGames(db) ?? [];
  const [activeId, setActiveId] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const active = games.find((game) => game.id === activeId) ?? null;
  return (
    <div style={{ display: 'flex', height: '100vh' }}>
      <GameRail
        games={games}
        activeGameId={activeId}
        onSelect={setActiveId}
        onAdd={() => setAdding(true)}
        footer={<span data-testid="footer">me</span>}
      />
      <main style={{ padding: 16 }}>
        <h1 data-testid="selected">{active ? active.name : 'No game selected'}</h1>
        {active ? <GameOptionsMenu game={active} db={db} onRemoved={() => setActiveId(null)} /> : null}
      </main>
      {adding ? (
        <AddGameDialog
          games={games}
          onChoose={async (pick) => setActiveId((await addChosenGame(db, pick)).id)}
          onClose={() => setAdding(false)}
        />
      ) : null}
    </div>
  );
}

const view =
  params.get('view') === 'detect' ? (
    <div style={{ padding: 16, width: 420 }}>
      <GameDetectionPanel game={{ id: params.get('game') ?? 'g1', name: params.get('name') ?? 'Valorant' }} />
    </div>
  ) : (
    <Library />
  );

createRoot(document.getElementById('root')!).render(view);
