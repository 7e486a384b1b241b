// Test page for the game library views over a real local cache: the rail, the
// add-game dialog and the game options menu as the workspace wires them, and
// the detection panel against a scripted stand-in for the desktop shell.
// "?db=" names the cache, so each test starts empty; "?view=detect" shows the
// detection panel for the game "?game=" (id) instead.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import type { GameBinding, TavrelInternals } from '../../../../web/data/host';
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

interface LibraryHost {
  /** Commands the page sent with their arguments, in order. */
  calls: { command: string; args: Record<string, unknown> }[];
  bindings: GameBinding[];
  processes: string[];
  /** Commands that fail from now on. */
  failing: string[];
}

declare global {
  interface Window {
    libraryHost: LibraryHost;
    library: { games(): Promise<GameRecord[]> };
  }
}

const libraryHost: LibraryHost = { calls: [], bindings: [], processes: [], failing: [] };
window.libraryHost = libraryHost;
window.library = {
  // Every row not deleted, in the order stored.
  games: async () => (await db.games.toArray()).filter(isLive),
};

const done = () => Promise.resolve(null);
const internals: TavrelInternals = {
  label: 'main',
  invoke(command, args) {
    libraryHost.calls.push({ command, args });
    if (libraryHost.failing.includes(command)) return Promise.reject('database is locked');
    switch (command) {
      case 'get_bindings':
        return Promise.resolve(structuredClone(libraryHost.bindings));
      case 'list_processes':
        return Promise.resolve([...libraryHost.processes]);
      case 'set_binding': {
        const binding = libraryHost.bindings.find((entry) => entry.gameId === args.gameId);
        if (binding) {
          binding.processes = args.process ? [String(args.process)] : ['default.exe'];
          binding.isOverride = Boolean(args.process);
        }
        return Promise.resolve(null);
      }
      case 'update_pending':
        return Promise.resolve(null);
      default:
        return Promise.resolve(null);
    }
  },
  listen: () => Promise.resolve(() => {}),
  startDragging: done,
  startResize: done,
  minimize: done,
  toggleMaximize: done,
  close: done,
  isMaximized: () => Promise.resolve(false),
};
if (params.has('host')) window.__TAVREL_INTERNALS__ = internals;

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
