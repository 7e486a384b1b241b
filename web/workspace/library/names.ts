// Name matching shared by the game library, the add-game dialog and the
// overlay pages: names compare by letters and digits only.

export function normalizeName(name: string): string {
  return name
    .toLowerCase()
    .normalize('NFKD')
    .replace(/[^\p{L}\p{N}]/gu, '');
}

interface Named {
  name: string;
}

function matchScore(normalized: string, query: string): number {
  if (normalized === query) return 0;
  if (normalized.startsWith(query)) return 1;
  if (normalized.includes(query)) return 2;
  return 3;
}

// Keeps the items whose name holds every word of the query, best matches
// first: exact, then prefix, then substring; shorter names first within each.
export function rankMatches<T extends Named>(items: readonly T[], query: string): T[] {
  const words = query
    .split(/\s+/)
    .map(normalizeName)
    .filter((word) => word.length > 0);
  if (words.length === 0) return [...items];
  const joined = words.join('');
  return items
    .map((item) => ({ item, normalized: normalizeName(item.name) }))
    .filter(({ normalized }) => words.every((word) => normalized.includes(word)))
    .map((entry) => ({ ...entry, score: matchScore(entry.normalized, joined) }))
    .sort((a, b) => a.score - b.score || a.normalized.length - b.normalized.length)
    .map(({ item }) => item);
}

const BOX_ART_SIZE = /-\d+x\d+\.(\w+)$/;

// Box art URLs of the streaming directory carry their size; ask for 285 × 380.
export function boxArtUrl(url: string): string {
  return url.replace(BOX_ART_SIZE, '-285x380.$1');
}

const NON_GAME_CATEGORY_NAMES = [
  'Just Chatting',
  'IRL',
  'Music',
  'Art',
  'Sports',
  'Special Events',
  'Talk Shows & Podcasts',
  'ASMR',
  'Pools, Hot Tubs, and Beaches',
  'Travel & Outdoors',
  'Science & Technology',
  'Software and Game Development',
  'Makers & Crafting',
  'Food & Drink',
  'Fitness & Health',
  'Politics',
  'Animals, Aquariums, and Zoos',
  'Virtual Casino',
  'Slots',
  'Crypto',
  'Beauty & Body Art',
  'Co-working & Studying',
  'Games + Demos',
  'Dancing',
  'Writing & Reading',
  'Fashion',
  'Always On',
  'Talk Shows',
  'Retro',
  'Gaming Variety',
  "I'm Only Sleeping",
];

const NON_GAME_CATEGORIES = new Set(NON_GAME_CATEGORY_NAMES.map(normalizeName));

// Streaming categories that are not games never show up as games.
export function isNonGameCategory(name: string): boolean {
  return NON_GAME_CATEGORIES.has(normalizeName(name));
}
