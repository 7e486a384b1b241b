import { peerName } from '../../data/colors';
/** One remote user as the presence set describes them. */
export interface PresenceUser {
  key: string;
  name: string;
  color: string;
  typing?: boolean;
  selecting?: boolean;
}

/** The user id part of a presence key ("user id:device id"). */
export function userIdOfKey(key: string): string {
  const colon = key.indexOf(':');
  return colon < 0 ? key : key.slice(0, colon);
}

/** Names of the remote users who are typing, one per user id, sorted. */
export function typingNames(users: readonly PresenceUser[], ownKey: string | null): string[] {
  const byUser = new Map<string, string>();
  for (const user of users) {
    if (!user.typing || user.key === ownKey) continue;
    const userId = userIdOfKey(user.key);
    if (!byUser.has(userId)) byUser.set(userId, peerName(user.name));
  }
  return [...byUser.values()].sort((a, b) => a.localeCompare(b));
}

/** The sentence under the editor; empty when nobody types. */
export function typingText(names: readonly string[]): string {
  const [first, second, third] = names;
  switch (names.length) {
    case 0:
      return '';
    case 1:
      return `${first} is typing…`;
    case 2:
      return `${first} and ${second} are typing…`;
    case 3:
      return `${first}, ${second} and ${third} are typing…`;
    default:
      return `${first}, ${second} and ${names.length - 2} others are typing…`;
  }
}
