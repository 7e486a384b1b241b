// Test support: a stand-in for the desktop app's injected internals.
import type { TavrelInternals } from '../../data/host';

export interface FakeHost {
  /** Every command called, with its arguments, in order. */
  readonly calls: { command: string; args: Record<string, unknown> }[];
  /** Sends a host event to the page's listeners. */
  emit(event: string, payload: unknown): void;
  remove(): void;
}

type Answer = (args: Record<string, unknown>) => unknown;

/**
 * Installs fake internals on `window`. Each command answers from `answers`
 * (a thrown error becomes a rejection with its text, like the host's); a
 * command without an answer resolves to null.
 */
export function installFakeHost(answers: Record<string, Answer> = {}): FakeHost {
  const calls: FakeHost['calls'] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const internals: TavrelInternals = {
    label: 'main',
    invoke: async (command, args) => {
      calls.push({ command, args });
      const answer = answers[command];
      if (!answer) return null;
      try {
        return answer(args);
      } catch (error) {
        throw error instanceof Error ? error.message : error;
      }
    },
    listen: async (event, callback) => {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      set.add(callback);
      return () => set.delete(callback);
    },
    startDragging: async () => null,
    startResize: async () => null,
    minimize: async () => null,
    toggleMaximize: async () => null,
    close: async () => null,
    isMaximized: async () => false,
  };
  window.__TAVREL_INTERNALS__ = internals;
  return {
    calls,
    emit: (event, payload) => {
      for (const callback of listeners.get(event) ?? []) callback(payload);
    },
    remove: () => {
      delete window.__TAVREL_INTERNALS__;
    },
  };
}
