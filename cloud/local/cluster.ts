import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { chownSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const PG_BIN = process.env.TAVREL_PG_BIN ?? '/usr/lib/postgresql/15/bin';
// The server listens on a unix socket in its own directory only; the port
// number just names the socket file.
const SOCKET_PORT = 5432;

export interface Cluster {
  socketDir: string;
  port: number;
  pid: number;
  stop(): Promise<void>;
}

interface RunAs {
  command: string;
  prefix: string[];
}

// initdb and postgres refuse to run as root; as root they run as the
// unprivileged "postgres" system user over a directory it owns. The server
// also gets a parent-death signal, so it never outlives this process.
function runAs(baseDir: string): RunAs {
  const common = ['--pdeathsig', 'SIGINT'];
  if (process.getuid?.() !== 0) return { command: '/usr/bin/setpriv', prefix: [...common, '--'] };
  const uid = Number(spawnSync('id', ['-u', 'postgres'], { encoding: 'utf8' }).stdout.trim());
  const gid = Number(spawnSync('id', ['-g', 'postgres'], { encoding: 'utf8' }).stdout.trim());
  if (!uid) throw new Error('Running as root needs the "postgres" system user (Debian package postgresql)');
  chownSync(baseDir, uid, gid);
  return {
    command: '/usr/bin/setpriv',
    prefix: [...common, '--reuid=postgres', '--regid=postgres', '--init-groups', '--'],
  };
}

function commandFor(runner: RunAs, program: string, args: string[]): [string, string[]] {
  return [runner.command, [...runner.prefix, join(PG_BIN, program), ...args]];
}

function initDataDir(runner: RunAs, dataDir: string): void {
  const [cmd, args] = commandFor(runner, 'initdb', [
    '-D',
    dataDir,
    '-U',
    'postgres',
    '-A',
    'trust',
    '-E',
    'UTF8',
    '--locale=C',
    '--no-sync',
  ]);
  const result = spawnSync(cmd, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`initdb failed: ${result.stderr || result.stdout}`);
}

function startServer(runner: RunAs, dataDir: string, socketDir: string): ChildProcess {
  const [cmd, args] = commandFor(runner, 'postgres', [
    '-D',
    dataDir,
    '-k',
    socketDir,
    '-p',
    String(SOCKET_PORT),
    '-c',
    'listen_addresses=',
    '-c',
    'fsync=off',
    '-c',
    'synchronous_commit=off',
    '-c',
    'full_page_writes=off',
    '-c',
    'timezone=UTC',
    '-c',
    'max_connections=60',
    '-c',
    'unix_socket_permissions=0700',
  ]);
  return spawn(cmd, args, { stdio: ['ignore', 'ignore', 'pipe'] });
}

async function waitReady(runner: RunAs, socketDir: string, server: ChildProcess, log: () => string): Promise<void> {
  for (let attempt = 0; attempt < 300; attempt++) {
    if (server.exitCode !== null) throw new Error(`postgres exited: ${log()}`);
    const [cmd, args] = commandFor(runner, 'pg_isready', [
      '-h',
      socketDir,
      '-p',
      String(SOCKET_PORT),
      '-U',
      'postgres',
    ]);
    if (spawnSync(cmd, args).status === 0) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`postgres did not start: ${log()}`);
}

/** Creates a fresh PostgreSQL cluster in a temporary directory and starts it. */
export async function startCluster(): Promise<Cluster> {
  const baseDir = mkdtempSync(join(tmpdir(), 'tavrel-cloud-'));
  const dataDir = join(baseDir, 'data');
  const runner = runAs(baseDir);
  initDataDir(runner, dataDir);
  const server = startServer(runner, dataDir, baseDir);
  let stderr = '';
  server.stderr?.on('data', (chunk: Buffer) => {
    stderr = (stderr + chunk.toString()).slice(-4000);
  });
  const exited = new Promise<void>((resolve) => server.once('exit', () => resolve()));
  try {
    await waitReady(runner, baseDir, server, () => stderr);
  } catch (error) {
    server.kill('SIGKILL');
    await exited;
    rmSync(baseDir, { recursive: true, force: true });
    throw error;
  }
  let stopped: Promise<void> | null = null;
  return {
    socketDir: baseDir,
    port: SOCKET_PORT,
    pid: server.pid ?? 0,
    stop() {
      stopped ??= (async () => {
        if (server.exitCode === null) {
          server.kill('SIGINT');
          const timer = setTimeout(() => server.kill('SIGKILL'), 10_000);
          await exited;
          clearTimeout(timer);
        }
        rmSync(baseDir, { recursive: true, force: true });
      })();
      return stopped;
    },
  };
}
