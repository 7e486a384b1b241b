import { describe, expect, it } from 'vitest';
import {
  currentSyncEngine,
  INITIAL_SNAPSHOT,
  setSyncEngine,
  subscribeSyncEngine,
  type SyncEngineHandle,
} from './syncEngineSlot';

function engine(log: string[], name: string): SyncEngineHandle {
  return {
    userId: name,
    catalogIds: {},
    start: () => log.push(`start ${name}`),
    stop: () => log.push(`stop ${name}`),
    request: () => {},
    syncNow: async () => {},
    getSnapshot: () => INITIAL_SNAPSHOT,
    subscribe: () => () => {},
  };
}

describe('the sync engine slot', () => {
  it('stops the old engine, starts the new one and tells subscribers once per change', () => {
    const log: string[] = [];
    const unsubscribe = subscribeSyncEngine(() => log.push('changed'));
    const first = engine(log, 'a');
    setSyncEngine(first);
    setSyncEngine(first);
    setSyncEngine(engine(log, 'b'));
    setSyncEngine(null);
    unsubscribe();
    expect(log).toEqual(['start a', 'changed', 'stop a', 'start b', 'changed', 'stop b', 'changed']);
    expect(currentSyncEngine()).toBeNull();
  });
});
