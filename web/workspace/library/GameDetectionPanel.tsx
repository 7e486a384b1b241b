import { useCallback, useEffect, useRef, useState } from 'react';
import { hostBridge, type GameBinding } from '../../data/host';
import './gameDetectionPanel.css';

export interface GameDetectionPanelProps {
  game: { id: string; name: string };
}

/** Processes whose name holds the trimmed filter, ignoring case. */
export function filterProcesses(processes: readonly string[], filter: string): string[] {
  const wanted = filter.trim().toLowerCase();
  return wanted ? processes.filter((name) => name.toLowerCase().includes(wanted)) : [...processes];
}

function RefreshIcon() {
  return (
    <svg viewBox="0 0 24 24" width="16" height="16" aria-hidden="true">
      <path
        d="M20 11a8 8 0 1 0-2.3 5.7M20 4v7h-7"
        fill="none"
        stroke="currentColor"
        strokeWidth="2"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

function Tick() {
  return (
    <svg className="detect-tick" viewBox="0 0 24 24" width="14" height="14" role="img" aria-label="Bound">
      <path
        d="m5 12.5 4.5 4.5L19 7.5"
        fill="none"
        stroke="currentColor"
        strokeWidth="2.6"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

/**
 * Which running process stands for a game: the host's binding for it, shown
 * and changed here. Used inside the desktop app only.
 */
export function GameDetectionPanel({ game }: GameDetectionPanelProps) {
  // undefined while loading; null when the host has no entry for the game.
  const [binding, setBinding] = useState<GameBinding | null | undefined>(undefined);
  const [picking, setPicking] = useState(false);
  const [processes, setProcesses] = useState<string[] | null>(null);
  const [filter, setFilter] = useState('');
  const bindingRequest = useRef(0);
  const processRequest = useRef(0);

  const loadBinding = useCallback(() => {
    const request = ++bindingRequest.current;
    hostBridge.getBindings().then(
      (bindings) => {
        if (request === bindingRequest.current) setBinding(bindings.find((entry) => entry.gameId === game.id) ?? null);
      },
      () => {
        if (request === bindingRequest.current) setBinding(null);
      },
    );
  }, [game.id]);

  useEffect(() => {
    setBinding(undefined);
    setPicking(false);
    setFilter('');
    loadBinding();
  }, [loadBinding]);

  const loadProcesses = () => {
    const request = ++processRequest.current;
    hostBridge.listProcesses().then(
      (names) => {
        if (request === processRequest.current) setProcesses(names);
      },
      // The list stays as it was; a first load that fails shows an empty list, so Refresh can try again.
      () => {
        if (request === processRequest.current) setProcesses((current) => current ?? []);
      },
    );
  };

  const togglePicker = () => {
    if (picking) {
      setPicking(false);
      setFilter('');
      return;
    }
    setProcesses(null);
    setPicking(true);
    loadProcesses();
  };

  const bind = (process: string | null) => {
    hostBridge.setBinding(game.id, process).then(
      () => {
        setPicking(false);
        setFilter('');
        loadBinding();
      },
      () => {},
    );
  };

  const bound = new Set((binding?.processes ?? []).map((name) => name.toLowerCase()));
  const hasProcesses = (binding?.processes.length ?? 0) > 0;
  const shown = processes ? filterProcesses(processes, filter) : null;

  return (
    <section className="card detect-card" aria-labelledby={`detect-title-${game.id}`}>
      <h3 id={`detect-title-${game.id}`} className="detect-title">
        Game detection
      </h3>
      <p className="detect-text muted">
        When this process is running, {game.name} shows up under Running now in the Overlay tab, where you pin a note to
        it.
      </p>
      <div className="detect-current">
        <code className="detect-code" aria-label="Detected process">
          {binding === undefined ? (
            '…'
          ) : hasProcesses ? (
            binding!.processes.join(', ')
          ) : (
            <span className="faint">Not set</span>
          )}
        </code>
        {binding?.isOverride ? <span className="detect-badge">Custom</span> : null}
      </div>
      <div className="detect-actions">
        <button type="button" className="btn" aria-expanded={picking} onClick={togglePicker}>
          {picking ? 'Cancel' : hasProcesses ? 'Change' : 'Pick process'}
        </button>
        {binding?.isOverride ? (
          <button type="button" className="btn btn-ghost" onClick={() => bind(null)}>
            Use default
          </button>
        ) : null}
      </div>
      {picking ? (
        <div className="detect-picker">
          <div className="detect-filter">
            <input
              className="input"
              type="text"
              autoFocus
              value={filter}
              onChange={(event) => setFilter(event.target.value)}
              placeholder="Start the game, then find its .exe"
              aria-label="Filter processes"
              autoComplete="off"
              spellCheck={false}
            />
            <button
              type="button"
              className="btn"
              aria-label="Refresh process list"
              title="Refresh"
              onClick={loadProcesses}
            >
              <RefreshIcon />
            </button>
          </div>
          {shown === null ? (
            <p className="detect-note muted">Loading…</p>
          ) : shown.length === 0 ? (
            <p className="detect-note muted">No matching process. Is the game running?</p>
          ) : (
            <ul className="detect-list" aria-label="Running processes">
              {shown.map((name) => (
                <li key={name}>
                  <button type="button" className="detect-process" onClick={() => bind(name)}>
                    <span className="detect-process-name">{name}</span>
                    {bound.has(name.toLowerCase()) ? <Tick /> : null}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      ) : null}
    </section>
  );
}
