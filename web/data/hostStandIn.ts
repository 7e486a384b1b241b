// Test support: the one stand-in for the desktop shell's injected internals
// (window.__TAVREL_INTERNALS__). Unit tests and test pages import it; pages
// of the built site get it as a script (tests/browser/site.ts). It imports
// nothing at run time, so it can be built on its own.
import type { TavrelInternals } from './host';

export interface StandInCall {
  command: string;
  args: Record<string, unknown>;
}

/**
 * One command's answer: its value (or promise) fulfils the call; a throw
 * rejects it with the text (an Error's message), as the host does.
 */
export type StandInAnswer = (args: Record<string, unknown>) => unknown;

export interface StandInOptions {
  /** The window label: "main" (the default) or "overlay". */
  label?: string;
  answers?: Record<string, StandInAnswer>;
  /** A command without an answer resolves to null, or with `reject` is refused. */
  unanswered?: 'null' | 'reject';
}

export interface HostStandIn {
  readonly internals: TavrelInternals;
  /** Every command called, in order. */
  readonly calls: StandInCall[];
  /** Every window operation asked for, in order ("startDragging", "minimize" …). */
  readonly windowOps: string[];
  /** Sends a host event to the page's listeners. */
  emit(event: string, payload: unknown): void;
  /** Puts the internals on `window`, as the shell does before any page script. */
  install(): HostStandIn;
  remove(): void;
}

export function createHostStandIn({
  label = 'main',
  answers = {},
  unanswered = 'null',
}: StandInOptions = {}): HostStandIn {
  const calls: StandInCall[] = [];
  const windowOps: string[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  let maximized = false;
  const windowOp = (name: string) => async () => {
    windowOps.push(name);
    if (name === 'toggleMaximize') maximized = !maximized;
    return null;
  };
  const internals: TavrelInternals = {
    label,
    invoke: async (command, args) => {
      calls.push({ command, args });
      const answer = answers[command];
      if (!answer) {
        if (unanswered === 'reject') throw `unexpected command ${command}`;
        return null;
      }
      try {
        return await answer(args);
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
    startDragging: windowOp('startDragging'),
    startResize: windowOp('startResize'),
    minimize: windowOp('minimize'),
    toggleMaximize: windowOp('toggleMaximize'),
    close: windowOp('close'),
    isMaximized: async () => maximized,
  };
  const standIn: HostStandIn = {
    internals,
    calls,
    windowOps,
    emit: (event, payload) => {
      for (const callback of listeners.get(event) ?? []) callback(payload);
    },
    install: () => {
      window.__TAVREL_INTERNALS__ = internals;
      return standIn;
    },
    remove: () => {
      delete window.__TAVREL_INTERNALS__;
    },
  };
  return standIn;
}

/** A stand-in put on `window` at once. */
export function installHostStandIn(options: StandInOptions = {}): HostStandIn {
  return createHostStandIn(options).install();
}
