import { execFile } from 'node:child_process';
import { createReadStream, existsSync, mkdirSync, readFileSync, readdirSync, readlinkSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { userInfo } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { REPO_ROOT } from '../desktop/harness/app';
import { startProcess, type Started } from '../desktop/harness/processes';

const execFileAsync = promisify(execFile);

/** The release build tree, beside `build` so that ccache finds what `build` compiled. */
export const RELEASE_TREE = process.env.TAVREL_RELEASE_TREE ?? join(REPO_ROOT, 'build-release-test');
export const PACKAGE = 'tavrel';

/** Runs a command to its end; rejects with its output when it fails. */
export async function sh(command: string, args: string[], options: { env?: NodeJS.ProcessEnv; cwd?: string } = {}) {
  try {
    const { stdout, stderr } = await execFileAsync(command, args, {
      env: options.env ?? process.env,
      cwd: options.cwd,
      maxBuffer: 256 << 20,
    });
    return { stdout, stderr };
  } catch (error) {
    const failed = error as { stdout?: string; stderr?: string; message: string };
    throw new Error(
      `${command} ${args.join(' ')} failed: ${failed.message}\n${failed.stdout ?? ''}${failed.stderr ?? ''}`,
    );
  }
}

/** What the download host was asked, in order. */
export interface Served {
  path: string;
  userAgent: string;
}

/**
 * The download host on loopback: serves the files of `root` under /downloads/
 * and records each request. Listening on port 0 before anything is built, so
 * the port built into the app is ours until the end.
 */
export async function startDownloadHost(
  root: string,
): Promise<{ origin: string; requests: Served[]; close(): Promise<void> }> {
  mkdirSync(root, { recursive: true });
  const requests: Served[] = [];
  const server: Server = createServer((request, response) => {
    const path = decodeURIComponent((request.url ?? '').split('?')[0]!);
    requests.push({ path, userAgent: request.headers['user-agent'] ?? '' });
    const name = path.startsWith('/downloads/') ? path.slice('/downloads/'.length) : '';
    const file = join(root, name);
    if (!name || name.includes('/') || !existsSync(file)) {
      response.statusCode = 404;
      response.end();
      return;
    }
    response.setHeader('content-length', statSync(file).size);
    createReadStream(file).pipe(response);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return {
    origin: `http://127.0.0.1:${port}`,
    requests,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

export interface Release {
  version: string;
  dir: string;
  deb: string;
  setup: string;
  manifest: { version: string; platforms: Record<string, { url: string; signature: string }> };
}

/** Runs scripts/release.sh for `version` into `out`; measures how long it took. */
export async function makeRelease(
  version: string,
  options: { host: string; out: string; windowsStage: string; key: { file?: string; text?: string } },
): Promise<Release & { seconds: number }> {
  const args = [
    '--version',
    version,
    '--host',
    options.host,
    '--out',
    options.out,
    '--build-dir',
    RELEASE_TREE,
    '--windows-stage',
    options.windowsStage,
    '--notes',
    `Tavrel ${version}`,
  ];
  if (options.key.file) args.push('--secret-key', options.key.file);
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    ...(options.key.text ? { TAVREL_MINISIGN_KEY: options.key.text } : {}),
  };
  delete env.TAVREL_MINISIGN_KEY_FILE;
  const started = Date.now();
  await sh(join(REPO_ROOT, 'scripts', 'release.sh'), args, { env });
  const seconds = (Date.now() - started) / 1000;
  const files = readdirSync(options.out);
  const find = (pattern: RegExp) => {
    const name = files.find((file) => pattern.test(file));
    if (!name) throw new Error(`the release ${version} has no file like ${pattern}: ${files.join(', ')}`);
    return join(options.out, name);
  };
  return {
    version,
    seconds,
    dir: options.out,
    deb: find(/^tavrel_.*_amd64\.deb$/),
    setup: find(/^Tavrel_.*_x64-setup\.exe$/),
    manifest: JSON.parse(readFileSync(join(options.out, 'latest.json'), 'utf8')),
  };
}

/** The trusted comment of a minisign signature file, after checking it with `publicKey`. */
export async function verifiedComment(file: string, publicKey: string): Promise<string> {
  const { stdout } = await sh('minisign', ['-V', '-p', publicKey, '-m', file, '-x', `${file}.minisig`]);
  const line = stdout.split('\n').find((text) => text.startsWith('Trusted comment: '));
  if (!line) throw new Error(`no trusted comment in ${stdout}`);
  return line.slice('Trusted comment: '.length);
}

/** Builds the Windows program standing in for tavrel.exe, reporting `version`. */
export async function buildStandIn(version: string, stage: string, extraFile: string): Promise<void> {
  mkdirSync(join(stage, 'resources'), { recursive: true });
  await sh('x86_64-w64-mingw32-gcc', [
    '-O2',
    '-mwindows',
    `-DSTAND_IN_VERSION="${version}"`,
    '-o',
    join(stage, 'tavrel.exe'),
    join(REPO_ROOT, 'tests', 'win', 'fixtures', 'stand_in_app.c'),
  ]);
  await sh('sh', ['-c', `printf '%s' "$1" > "$2"`, 'sh', version, join(stage, 'resources', extraFile)]);
}

// --- the system's package manager -------------------------------------------

/** True when this process may install packages into the system. */
export function mayInstallPackages(): boolean {
  return process.getuid?.() === 0;
}

export async function installedVersion(): Promise<string | undefined> {
  try {
    const { stdout } = await sh('dpkg-query', ['-W', '-f', '${db:Status-Status} ${Version}', PACKAGE]);
    const [status, version] = stdout.split(' ');
    return status === 'installed' ? version : undefined;
  } catch {
    return undefined;
  }
}

const APT_ENV = { ...process.env, DEBIAN_FRONTEND: 'noninteractive' };

export async function aptInstall(deb: string): Promise<void> {
  await sh('apt-get', ['install', '-y', '-q', '--no-install-recommends', deb], { env: APT_ENV });
}

/** Removes the package with its configuration, whatever state it is in; nothing when it is not there. */
export async function purgePackage(): Promise<void> {
  const { stdout } = await sh('dpkg-query', ['-W', '-f', '${db:Status-Abbrev}', PACKAGE]).catch(() => ({ stdout: '' }));
  if (stdout.trim() === '' || stdout.startsWith('un')) return;
  await sh('apt-get', ['purge', '-y', '-q', PACKAGE], { env: APT_ENV });
}

/** The `Exec` command of an installed desktop entry. */
export function desktopEntryCommand(entry: string): string {
  const exec = /^Exec=(.*)$/m.exec(readFileSync(entry, 'utf8'))?.[1];
  if (!exec) throw new Error(`${entry} has no Exec line`);
  if (/%[a-zA-Z]/.test(exec) || exec.includes(' ')) throw new Error(`unexpected Exec line: ${exec}`);
  return exec;
}

/**
 * Running processes of `exe` started with `variable`=`value` in their
 * environment (a value unique to one test, such as its runtime directory).
 */
export function processesWith(exe: string, variable: string, value: string): number[] {
  const found: number[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== exe) continue;
      const environment = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environment.includes(`${variable}=${value}`)) found.push(Number(entry));
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

/** The process group of a running process. */
function groupOf(pid: number): number | undefined {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[2]);
  } catch {
    return undefined;
  }
}

/**
 * Stops a process the app started of itself (the restarted version) with the
 * engine's helpers of its process group, by the group's id; never this test's
 * own group.
 */
export async function stopStartedApp(pid: number): Promise<void> {
  const group = groupOf(pid);
  if (group === undefined) return;
  const target = group === groupOf(process.pid) ? pid : -group;
  const signal = (name: NodeJS.Signals) => {
    try {
      process.kill(target, name);
    } catch {
      // already gone
    }
  };
  signal('SIGTERM');
  const ended = () => groupOf(pid) === undefined || readFileSync(`/proc/${pid}/stat`, 'utf8').includes(') Z ');
  // The same grace the harness gives the apps it started.
  for (let waited = 0; waited < 5000 && !ended(); waited += 100)
    await new Promise((resolve) => setTimeout(resolve, 100));
  if (!ended()) signal('SIGKILL');
}

// --- Wine ----------------------------------------------------------------------

const WINE = process.env.TAVREL_WINE ?? '/usr/lib/wine/wine64';
const WINESERVER = join(WINE, '..', 'wineserver');

/** A throw-away Wine prefix on an X display of its own (a passive install shows its progress). */
export interface WinePrefix {
  readonly root: string;
  readonly env: NodeJS.ProcessEnv;
  /** The prefix's path for a Windows path of the current user: "AppData\\Local" → …/drive_c/users/<user>/AppData/Local. */
  userPath(windowsPath: string): string;
  /** Runs a Windows program to its end; resolves with its exit code. */
  run(program: string, args: string[], env?: NodeJS.ProcessEnv): Promise<number>;
  /** Starts a Windows program and leaves it running. */
  start(program: string, args: string[], env?: NodeJS.ProcessEnv): Started;
  /** One value of a registry key of the current user, or undefined. */
  registryValue(key: string, name: string): Promise<string | undefined>;
  /** Stops every program of the prefix (wineserver -k). */
  stop(): Promise<void>;
}

export async function makeWinePrefix(root: string, display: string): Promise<WinePrefix> {
  // Wine makes its server's socket directory under $TMPDIR: beside the prefix, it goes with it.
  const scratch = `${root}-tmp`;
  mkdirSync(scratch, { recursive: true });
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: display,
    WINEPREFIX: root,
    TMPDIR: scratch,
    WINEDEBUG: '-all',
    // No Mono or Gecko prompts, no menu entries on the host.
    WINEDLLOVERRIDES: 'mscoree,mshtml=;winemenubuilder.exe=d',
  };
  const user = process.env.USER ?? (process.getuid?.() === 0 ? 'root' : userInfo().username);
  const prefix: WinePrefix = {
    root,
    env,
    userPath: (windowsPath) => join(root, 'drive_c', 'users', user, ...windowsPath.split('\\')),
    async run(program, args, extra = {}) {
      const started = startProcess(WINE, [program, ...args], { env: { ...env, ...extra } });
      const code = await started.exited;
      return typeof code === 'number' ? code : -1;
    },
    start: (program, args, extra = {}) => startProcess(WINE, [program, ...args], { env: { ...env, ...extra } }),
    async registryValue(key, name) {
      try {
        const { stdout } = await sh(WINE, ['reg', 'query', `HKCU\\${key}`, '/v', name], { env });
        const line = stdout.split(/\r?\n/).find((text) => text.trim().startsWith(`${name} `));
        return line
          ?.trim()
          .split(/\s{2,}|\t/)
          .slice(2)
          .join(' ');
      } catch {
        return undefined;
      }
    },
    async stop() {
      await sh(WINESERVER, ['-k'], { env }).catch(() => undefined);
    },
  };
  await sh(WINE, ['wineboot', '--init'], { env });
  return prefix;
}
