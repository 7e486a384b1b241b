// Test support: an engine over a fresh cache, the in-memory cloud, a manual
// clock and page signals the test raises itself.
import { eventually, freshCache } from '../testCache';
import * as Y from 'yjs';
import { expect } from 'vitest';
import type { GameKeyMove } from '../gameKeyMoves';
import { setCurrentUser, type LocalCache } from '../localCache';
import type { EnvironmentEvents, SyncEnvironment } from './enginePorts';
import { FakeCloud } from './fakeCloud';
import { ManualClock } from './manualClock';
import { SyncEngine } from './syncEngine';

export const USER = '00000000-0000-4000-8000-000000000001';
export const MATE = '00000000-0000-4000-8000-000000000002';

export class FakeEnvironment implements SyncEnvironment {
  online = true;
  private events: EnvironmentEvents | null = null;

  isOnline(): boolean {
    return this.online;
  }

  listen(events: EnvironmentEvents): () => void {
    this.events = events;
    return () => (this.events = null);
  }

  raise(event: keyof EnvironmentEvents): void {
    this.events?.[event]();
  }
}

export interface EngineRig {
  cache: LocalCache;
  cloud: FakeCloud;
  clock: ManualClock;
  environment: FakeEnvironment;
  engine: SyncEngine;
  /** Every batch of game id moves handed to the device-side mover. */
  moves: GameKeyMove[][];
  /** Runs that reached the cloud (each pulls the user's games once). */
  runs(): number;
  /** Waits until no run is in progress. */
  settle(): Promise<void>;
  /** Starts the engine and lets its first run happen. */
  start(): Promise<void>;
}

export function engineRig(): EngineRig {
  setCurrentUser(USER);
  const cache = freshCache();
  const cloud = new FakeCloud(USER);
  const clock = new ManualClock();
  const environment = new FakeEnvironment();
  const moves: GameKeyMove[][] = [];
  const engine = new SyncEngine({
    cache,
    cloud,
    userId: USER,
    clientId: 'device-1',
    clock,
    environment,
    gameKeys: { move: async (batch) => void moves.push([...batch]) },
  });
  const rig: EngineRig = {
    cache,
    cloud,
    clock,
    environment,
    engine,
    moves,
    runs: () => cloud.callsOf('readUserGames').length,
    settle: () => eventually(() => expect(engine.running).toBe(false)),
    async start() {
      engine.start();
      await eventually(() => expect(clock.pendingDelays()).toEqual([0]));
      clock.advance(0);
      await eventually(() => expect(cloud.callsOf('readMemberships').length).toBeGreaterThan(0));
      await rig.settle();
    },
  };
  return rig;
}

/** One document update that types `text`. */
export function typedUpdate(text: string): Uint8Array {
  const doc = new Y.Doc();
  doc.getText('body').insert(0, text);
  return Y.encodeStateAsUpdate(doc);
}
