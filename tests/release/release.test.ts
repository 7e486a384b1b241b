import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core-140';
import {
  attachToPages,
  invokeValue,
  makeUserDirs,
  startApp,
  type HostInternals,
  type RunningApp,
  type UserDirs,
} from '../desktop/harness/app';
import { startDesktop, startXvfb, type Desktop } from '../desktop/harness/display';
import { waitFor, type Started } from '../desktop/harness/processes';
import { openFirstNoteAgain, writeFirstNote } from '../desktop/harness/workspace';
import {
  aptInstall,
  buildStandIn,
  desktopEntryCommand,
  processesWith,
  installedVersion,
  makeRelease,
  makeWinePrefix,
  mayInstallPackages,
  purgePackage,
  sh,
  startDownloadHost,
  stopStartedApp,
  verifiedComment,
  type Release,
  type Served,
} from './harness';

// Two releases made by scripts/release.sh with a key generated here, served
// by a download host on loopback: the packages they contain, the Debian
// package installed on this machine updating itself from A to B, and the
// Windows installers under Wine.

const APP_ID = process.env.TAVREL_APP_ID ?? 'app.tavrel.desktop';
const VERSION_A = '1.4.0';
const VERSION_B = '1.5.0-rc.1';
const DEBIAN_VERSION_B = '1.5.0~rc.1';
const INSTALLED_BINARY = '/usr/bin/tavrel';
const DESKTOP_ENTRY = `/usr/share/applications/${APP_ID}.desktop`;
const UNINSTALL_KEY = `Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${APP_ID}`;
const PLAYERS_NOTE = { game: 'Valorant', folder: 'Raid prep', text: 'Smoke CT, flash short' };

let work: string;
let host: Awaited<ReturnType<typeof startDownloadHost>>;
let publicKey: string;
let releaseA: Release;
let releaseB: Release;

const www = () => join(work, 'www');
const sha256 = (file: string) => createHash('sha256').update(readFileSync(file)).digest('hex');

/** Puts a release's files on the download host, with `manifest` as its latest.json. */
function publish(release: Release, manifest: object = release.manifest): void {
  for (const file of [release.deb, release.setup]) copyFileSync(file, join(www(), basename(file)));
  writeFileSync(join(www(), 'latest.json'), JSON.stringify(manifest));
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), 'tavrel-release-'));
  host = await startDownloadHost(www());
  const secretKey = join(work, 'release.key');
  publicKey = join(work, 'release.pub');
  await sh('minisign', ['-G', '-W', '-p', publicKey, '-s', secretKey]);
  await buildStandIn(VERSION_A, join(work, 'stage-a'), 'only-in-a.pak');
  await buildStandIn(VERSION_B, join(work, 'stage-b'), 'only-in-b.pak');
  // A takes the key by path, B as text from the environment.
  const a = await makeRelease(VERSION_A, {
    host: host.origin,
    out: join(work, 'release-a'),
    windowsStage: join(work, 'stage-a'),
    key: { file: secretKey },
  });
  const b = await makeRelease(VERSION_B, {
    host: host.origin,
    out: join(work, 'release-b'),
    windowsStage: join(work, 'stage-b'),
    key: { text: readFileSync(secretKey, 'utf8') },
  });
  // Measured, not asserted: B is the same tree with only the version changed.
  console.log(
    `tavrel: release ${VERSION_A} took ${a.seconds.toFixed(1)} s, release ${VERSION_B} ${b.seconds.toFixed(1)} s`,
  );
  releaseA = a;
  releaseB = b;
}, 1_800_000);

afterAll(async () => {
  await host?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe('the release script', () => {
  it("signs both platforms' packages with a trusted comment that binds version, platform and digest", async () => {
    const { manifest } = releaseB;
    expect(manifest.version).toBe(VERSION_B);
    expect(Object.keys(manifest.platforms).sort()).toEqual(['linux-x86_64', 'windows-x86_64']);
    for (const [platform, file] of [
      ['linux-x86_64', releaseB.deb],
      ['windows-x86_64', releaseB.setup],
    ] as const) {
      const entry = manifest.platforms[platform]!;
      expect(entry.url).toBe(`${host.origin}/downloads/${basename(file)}`);
      expect(Buffer.from(entry.signature, 'base64').toString()).toBe(readFileSync(`${file}.minisig`, 'utf8'));
      const comment = await verifiedComment(file, publicKey);
      expect(comment.split('\t')).toEqual(
        expect.arrayContaining([`version:${VERSION_B}`, `platform:${platform}`, `sha256:${sha256(file)}`]),
      );
    }
    expect(basename(releaseB.deb)).toBe(`tavrel_${DEBIAN_VERSION_B}_amd64.deb`);
  });
});

describe('the Debian package', () => {
  it('carries the executable, a valid desktop entry, the icon sizes and AppStream metadata, with computed dependencies', async () => {
    const field = async (name: string) => (await sh('dpkg-deb', ['-f', releaseA.deb, name])).stdout.trim();
    expect(await field('Package')).toBe('tavrel');
    expect(await field('Version')).toBe(VERSION_A);
    // From dpkg-shlibdeps: the libraries the executable links.
    expect(await field('Depends')).toMatch(/libqt6webenginecore6 \(>= [^)]+\)/);
    expect(await field('Depends')).toMatch(/libsodium23 \(>= [^)]+\)/);
    const unpacked = join(work, 'unpacked');
    await sh('dpkg-deb', ['-x', releaseA.deb, unpacked]);
    await sh('desktop-file-validate', [join(unpacked, DESKTOP_ENTRY)]);
    await sh('appstreamcli', ['validate', '--no-net', join(unpacked, `/usr/share/metainfo/${APP_ID}.metainfo.xml`)]);
    for (const size of [16, 24, 32, 48, 64, 128, 256, 512]) {
      const icon = join(unpacked, `/usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`);
      const png = readFileSync(icon);
      expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([size, size]);
    }
    expect(existsSync(join(unpacked, `/usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg`))).toBe(true);
    const { stdout } = await sh(join(unpacked, INSTALLED_BINARY), ['--version']);
    expect(stdout.trim()).toBe(`Tavrel ${VERSION_A}`);
  });
});

/** Resolves once `page` hears "update-ready"; the page going away is no answer. */
function heardUpdateReady(page: Page): { version(): string | undefined } {
  let heard: string | undefined;
  page
    .evaluate(
      () =>
        new Promise<string>((resolve) => {
          const internals = (window as unknown as { __TAVREL_INTERNALS__: HostInternals }).__TAVREL_INTERNALS__;
          void internals.listen('update-ready', (payload) => resolve(String(payload)));
        }),
    )
    .then(
      (version) => (heard = version),
      () => undefined,
    );
  return { version: () => heard };
}

const manifestRequests = (requests: Served[]) =>
  requests.filter((request) => request.path === '/downloads/latest.json');

describe.skipIf(!mayInstallPackages())('the installed Debian package on this machine', () => {
  let desktop: Desktop;
  let user: UserDirs;
  let app: RunningApp | undefined;
  /** The version the app restarted as, which no harness started. */
  let restarted: number | undefined;
  const runningInstalled = () => processesWith(INSTALLED_BINARY, 'XDG_RUNTIME_DIR', user.env.XDG_RUNTIME_DIR!);

  beforeAll(async () => {
    // A package left by an earlier run that failed half-way goes first.
    await purgePackage();
    desktop = await startDesktop();
    user = makeUserDirs();
  }, 300_000);
  afterAll(async () => {
    await app?.stop({ keepUser: true });
    if (restarted !== undefined) await stopStartedApp(restarted);
    await desktop?.stop();
    user?.remove();
    await purgePackage();
  }, 300_000);

  /** Starts the installed app the way a launcher does: the desktop entry's command. */
  async function startInstalled(): Promise<RunningApp> {
    app = await startApp({ desktop, user, binary: desktopEntryCommand(DESKTOP_ENTRY) });
    return app;
  }

  it('installs with apt-get, starts from its desktop entry and shows its main page', async () => {
    await aptInstall(releaseA.deb);
    expect(await installedVersion()).toBe(VERSION_A);
    expect(desktopEntryCommand(DESKTOP_ENTRY)).toBe('tavrel');
    const running = await startInstalled();
    const main = await running.mainPage();
    await main.getByRole('button', { name: 'Add a game' }).first().waitFor();
    await running.stop({ keepUser: true });
    app = undefined;
  });

  it('refuses a manifest that points the new version at the old, genuinely signed package', async () => {
    publish(releaseA, {
      ...releaseB.manifest,
      platforms: { 'linux-x86_64': releaseA.manifest.platforms['linux-x86_64'] },
    });
    const running = await startInstalled();
    const main = await running.mainPage();
    const ready = heardUpdateReady(main);
    await waitFor(
      'the refused update check',
      async () => (running.process.output().includes('Tavrel: update check failed: ') ? true : undefined),
      60_000,
    );
    expect(running.process.output()).toContain(
      `The update's signed version ${VERSION_A} is not newer than ${VERSION_A}`,
    );
    expect(await invokeValue(main, 'update_pending')).toBeNull();
    expect(ready.version()).toBeUndefined();
    await running.stop({ keepUser: true });
    app = undefined;
  });

  it('announces the newer release at its first check and restarts as it on "Restart to update", with the notes intact', async () => {
    publish(releaseB);
    const requestsBefore = host.requests.length;
    const running = await startInstalled();
    const main = await running.mainPage();
    const ready = heardUpdateReady(main);

    // The player's notes, made the way a player makes them.
    await writeFirstNote(main, PLAYERS_NOTE);

    const version = await waitFor('"update-ready"', async () => ready.version(), 60_000);
    expect(version).toBe(VERSION_B);
    expect(manifestRequests(host.requests.slice(requestsBefore))).toHaveLength(1);

    const startedA = running.process;
    await main.getByRole('button', { name: `Install update ${VERSION_B} and restart` }).click();
    expect(await startedA.exited).toBe(0);
    await running.stop({ keepUser: true });
    app = undefined;
    expect(await installedVersion()).toBe(DEBIAN_VERSION_B);
    restarted = await waitFor(
      'the new version running',
      async () => {
        const pids = runningInstalled();
        return pids.length === 1 ? pids[0] : undefined;
      },
      120_000,
    );
    expect(restarted).not.toBe(startedA.pid);

    // The new version's own first check tells who it is, and finds nothing newer.
    const checkOfB = await waitFor(
      "the new version's update check",
      async () =>
        manifestRequests(host.requests.slice(requestsBefore)).find((request) => request.userAgent.includes(VERSION_B)),
      60_000,
    );
    expect(checkOfB.userAgent).toBe(`Tavrel/${VERSION_B}`);
    expect((await sh(INSTALLED_BINARY, ['--version'])).stdout.trim()).toBe(`Tavrel ${VERSION_B}`);

    // Its pages, on the DevTools port it inherited from the first start.
    await waitFor(
      "the new version's DevTools endpoint",
      async () =>
        (await fetch(`http://127.0.0.1:${running.debugPort}/json/version`, { signal: AbortSignal.timeout(5000) })).ok
          ? true
          : undefined,
      60_000,
    );
    const b = await attachToPages(running.debugPort);
    try {
      const mainB = await b.pageAt('app/');
      await openFirstNoteAgain(mainB, PLAYERS_NOTE);
      expect(await invokeValue(mainB, 'update_pending')).toBeNull();
    } finally {
      await b.close();
    }
  }, 300_000);

  it("is removed cleanly and leaves the player's data", async () => {
    if (restarted !== undefined) await stopStartedApp(restarted);
    restarted = undefined;
    expect(runningInstalled()).toEqual([]);
    await sh('apt-get', ['remove', '-y', '-q', 'tavrel'], {
      env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
    });
    expect(await installedVersion()).toBeUndefined();
    expect(existsSync(INSTALLED_BINARY)).toBe(false);
    expect(existsSync(DESKTOP_ENTRY)).toBe(false);
    expect(existsSync(join(user.env.XDG_DATA_HOME!, APP_ID, 'tavrel.db'))).toBe(true);
  });
});

describe('the Windows installer under Wine', () => {
  let display: Started | undefined;
  let wine: Awaited<ReturnType<typeof makeWinePrefix>> | undefined;

  beforeAll(async () => {
    const xvfb = await startXvfb();
    display = xvfb.server;
    wine = await makeWinePrefix(join(work, 'wine'), xvfb.display);
  }, 300_000);
  afterAll(async () => {
    await wine?.stop();
    await display?.stop();
  });

  it('installs per user, upgrades in place while the old version ends, and uninstalls, all without questions', async () => {
    const prefix = wine!;
    const installDir = prefix.userPath('AppData\\Local\\Programs\\Tavrel');
    const startMenuEntry = prefix.userPath('AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tavrel.lnk');
    const playerData = prefix.userPath(`AppData\\Roaming\\${APP_ID}`);

    expect(await prefix.run(releaseA.setup, ['/S'])).toBe(0);
    expect(readFileSync(join(installDir, 'resources', 'only-in-a.pak'), 'utf8')).toBe(VERSION_A);
    expect(existsSync(startMenuEntry)).toBe(true);
    expect(await prefix.registryValue(UNINSTALL_KEY, 'DisplayVersion')).toBe(VERSION_A);
    mkdirSync(playerData, { recursive: true });
    writeFileSync(join(playerData, 'tavrel.db'), "the player's notes");

    // The self-updater's way: the running app starts the installer in passive
    // mode and ends; the installer replaces it and starts the new version.
    const log = join(work, 'stand-in.log');
    const hold = join(work, 'stand-in.hold');
    const windowsPath = (path: string) => `Z:${path.replaceAll('/', '\\')}`;
    const standIn = { TAVREL_STAND_IN_LOG: windowsPath(log) };
    const old = prefix.start(join(installDir, 'tavrel.exe'), [], {
      ...standIn,
      TAVREL_STAND_IN_HOLD: windowsPath(hold),
    });
    await waitFor('the old version running', async () => (existsSync(log) ? true : undefined));
    const setup = prefix.start(releaseB.setup, ['/P'], standIn);
    writeFileSync(hold, '');
    expect(await old.exited).toBe(0);
    expect(await setup.exited).toBe(0);
    await waitFor('the new version started', async () =>
      readFileSync(log, 'utf8').includes(`started ${VERSION_B}`) ? true : undefined,
    );
    expect(readFileSync(log, 'utf8')).toBe(`started ${VERSION_A}\nstarted ${VERSION_B}\n`);
    expect(readFileSync(join(installDir, 'resources', 'only-in-b.pak'), 'utf8')).toBe(VERSION_B);
    expect(existsSync(join(installDir, 'resources', 'only-in-a.pak'))).toBe(false);
    expect(await prefix.registryValue(UNINSTALL_KEY, 'DisplayVersion')).toBe(VERSION_B);

    const quiet = await prefix.registryValue(UNINSTALL_KEY, 'QuietUninstallString');
    expect(quiet).toMatch(/^"C:\\users\\[^"]+\\Programs\\Tavrel\\uninstall\.exe" \/S$/);
    // The uninstaller copies itself away and returns at once; wait for the result. It removes the
    // files, then the Start menu entry, then the uninstall key: the last of them ends its work.
    expect(await prefix.run(join(installDir, 'uninstall.exe'), ['/S'])).toBe(0);
    await waitFor('the files removed', async () => (existsSync(installDir) ? undefined : true));
    await waitFor('the uninstall key removed', async () =>
      (await prefix.registryValue(UNINSTALL_KEY, 'DisplayVersion')) === undefined ? true : undefined,
    );
    expect(existsSync(startMenuEntry)).toBe(false);
    expect(await prefix.registryValue(UNINSTALL_KEY, 'DisplayVersion')).toBeUndefined();
    expect(readFileSync(join(playerData, 'tavrel.db'), 'utf8')).toBe("the player's notes");
  }, 300_000);
});
