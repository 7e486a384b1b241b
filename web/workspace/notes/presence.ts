import type { Peer } from '../editor/presence';

export const SHOWN_PEERS = 4;

export interface PresenceView {
  shown: Peer[];
  /** How many more are here than are drawn. */
  more: number;
  label: string;
}

export function presenceView(peers: readonly Peer[]): PresenceView {
  return {
    shown: peers.slice(0, SHOWN_PEERS),
    more: Math.max(0, peers.length - SHOWN_PEERS),
    label: `Also here: ${peers.map((peer) => peer.name).join(', ')}`,
  };
}

export function peerInitial(name: string): string {
  return (Array.from(name.trim())[0] ?? '?').toUpperCase();
}
