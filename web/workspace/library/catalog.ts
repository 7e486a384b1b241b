// The games Tavrel knows by name, with the executables that identify them
// when running. Order matters: it is the order shown in the add-game dialog.
export interface CatalogGame {
  slug: string;
  name: string;
  genre: string;
  processes: readonly string[];
}

export const GAME_CATALOG: readonly CatalogGame[] = [
  { slug: 'valorant', name: 'Valorant', genre: 'Tactical shooter', processes: ['VALORANT-Win64-Shipping.exe'] },
  { slug: 'counter-strike-2', name: 'Counter-Strike 2', genre: 'Tactical shooter', processes: ['cs2.exe'] },
  { slug: 'rainbow-six-siege', name: 'Rainbow Six Siege', genre: 'Tactical shooter', processes: ['RainbowSix.exe'] },
  {
    slug: 'escape-from-tarkov',
    name: 'Escape from Tarkov',
    genre: 'Extraction shooter',
    processes: ['EscapeFromTarkov.exe'],
  },
  { slug: 'apex-legends', name: 'Apex Legends', genre: 'Battle royale', processes: ['r5apex.exe'] },
  { slug: 'fortnite', name: 'Fortnite', genre: 'Battle royale', processes: ['FortniteClient-Win64-Shipping.exe'] },
  { slug: 'overwatch-2', name: 'Overwatch 2', genre: 'Hero shooter', processes: ['Overwatch.exe'] },
  { slug: 'marvel-rivals', name: 'Marvel Rivals', genre: 'Hero shooter', processes: ['Marvel-Win64-Shipping.exe'] },
  { slug: 'helldivers-2', name: 'Helldivers 2', genre: 'Co-op shooter', processes: ['helldivers2.exe'] },
  {
    slug: 'deep-rock-galactic',
    name: 'Deep Rock Galactic',
    genre: 'Co-op shooter',
    processes: ['FSD-Win64-Shipping.exe'],
  },
  { slug: 'destiny-2', name: 'Destiny 2', genre: 'Looter shooter', processes: ['destiny2.exe'] },
  { slug: 'league-of-legends', name: 'League of Legends', genre: 'MOBA', processes: ['League of Legends.exe'] },
  { slug: 'dota-2', name: 'Dota 2', genre: 'MOBA', processes: ['dota2.exe'] },
  { slug: 'rocket-league', name: 'Rocket League', genre: 'Sports', processes: ['RocketLeague.exe'] },
  { slug: 'elden-ring', name: 'Elden Ring', genre: 'Action RPG', processes: ['eldenring.exe'] },
  { slug: 'baldurs-gate-3', name: "Baldur's Gate 3", genre: 'RPG', processes: ['bg3.exe', 'bg3_dx11.exe'] },
  { slug: 'cyberpunk-2077', name: 'Cyberpunk 2077', genre: 'RPG', processes: ['Cyberpunk2077.exe'] },
  { slug: 'diablo-iv', name: 'Diablo IV', genre: 'Action RPG', processes: ['Diablo IV.exe'] },
  { slug: 'path-of-exile-2', name: 'Path of Exile 2', genre: 'Action RPG', processes: [] },
  {
    slug: 'monster-hunter-wilds',
    name: 'Monster Hunter Wilds',
    genre: 'Action RPG',
    processes: ['MonsterHunterWilds.exe'],
  },
  { slug: 'hollow-knight', name: 'Hollow Knight', genre: 'Metroidvania', processes: ['hollow_knight.exe'] },
  { slug: 'hades-ii', name: 'Hades II', genre: 'Roguelike', processes: ['Hades2.exe'] },
  { slug: 'world-of-warcraft', name: 'World of Warcraft', genre: 'MMO', processes: ['Wow.exe'] },
  { slug: 'final-fantasy-xiv', name: 'Final Fantasy XIV', genre: 'MMO', processes: ['ffxiv_dx11.exe'] },
  { slug: 'minecraft', name: 'Minecraft', genre: 'Sandbox', processes: ['javaw.exe', 'Minecraft.Windows.exe'] },
  { slug: 'terraria', name: 'Terraria', genre: 'Sandbox', processes: ['Terraria.exe'] },
  { slug: 'valheim', name: 'Valheim', genre: 'Survival', processes: ['valheim.exe'] },
  { slug: 'rust', name: 'Rust', genre: 'Survival', processes: ['RustClient.exe'] },
  { slug: 'palworld', name: 'Palworld', genre: 'Survival', processes: ['Palworld-Win64-Shipping.exe'] },
  { slug: '7-days-to-die', name: '7 Days to Die', genre: 'Survival', processes: ['7DaysToDie.exe'] },
  { slug: 'subnautica', name: 'Subnautica', genre: 'Survival', processes: ['Subnautica.exe'] },
  { slug: 'no-mans-sky', name: "No Man's Sky", genre: 'Survival', processes: ['NMS.exe'] },
  { slug: 'sea-of-thieves', name: 'Sea of Thieves', genre: 'Co-op adventure', processes: ['SoTGame.exe'] },
  { slug: 'lethal-company', name: 'Lethal Company', genre: 'Co-op horror', processes: ['Lethal Company.exe'] },
  {
    slug: 'dead-by-daylight',
    name: 'Dead by Daylight',
    genre: 'Horror',
    processes: ['DeadByDaylight-Win64-Shipping.exe'],
  },
  { slug: 'factorio', name: 'Factorio', genre: 'Factory builder', processes: ['factorio.exe'] },
  {
    slug: 'satisfactory',
    name: 'Satisfactory',
    genre: 'Factory builder',
    processes: ['FactoryGameSteam-Win64-Shipping.exe', 'FactoryGameEGS-Win64-Shipping.exe'],
  },
  {
    slug: 'oxygen-not-included',
    name: 'Oxygen Not Included',
    genre: 'Colony sim',
    processes: ['OxygenNotIncluded.exe'],
  },
  { slug: 'stardew-valley', name: 'Stardew Valley', genre: 'Farming sim', processes: ['Stardew Valley.exe'] },
  { slug: 'grand-theft-auto-v', name: 'Grand Theft Auto V', genre: 'Open world', processes: ['GTA5.exe'] },
  { slug: 'red-dead-redemption-2', name: 'Red Dead Redemption 2', genre: 'Open world', processes: ['RDR2.exe'] },
];

export const CATALOG_BY_SLUG: ReadonlyMap<string, CatalogGame> = new Map(GAME_CATALOG.map((game) => [game.slug, game]));
