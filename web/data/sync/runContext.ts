import type { SyncCloud } from './cloudPort';
import type { SyncStore } from './syncStore';

/** What the steps of one run work with. */
export interface RunContext {
  readonly store: SyncStore;
  readonly userId: string;
  readonly clientId: string;
  /** Catalogue slug to cloud game id, as known at the start of the run. */
  readonly catalogIds: Readonly<Record<string, string>>;
  now(): number;
  /**
   * Calls the cloud. Before the call and again before its answer is used, the
   * run ends quietly if the engine was stopped or the client is signed in as
   * someone else, so a finished session never writes into this user's cache.
   */
  ask<T>(call: (cloud: SyncCloud) => Promise<T>): Promise<T>;
}
