import { spawn } from 'node:child_process';
import { startProcess, run, track, waitFor, type Started } from './processes';
import { workArea } from './x11';

/** An X display of our own with a window manager, a compositor and a tray host. */
export interface Desktop {
  readonly display: string;
  readonly env: NodeJS.ProcessEnv;
  stop(): Promise<void>;
}

export const SCREEN = { width: 1920, height: 1080 };

/** Starts Xvfb on a free display number (-displayfd), then openbox, xcompmgr and tint2. */
export async function startDesktop(): Promise<Desktop> {
  const started: Started[] = [];
  try {
    const { server, display } = await startXvfb();
    started.push(server);
    const env: NodeJS.ProcessEnv = { ...process.env, DISPLAY: display };
    delete env.WAYLAND_DISPLAY;
    started.push(await startWindowManager(env));
    // Translucent windows need a compositor; tint2 holds the tray icons.
    started.push(startProcess('xcompmgr', [], { env }));
    started.push(startProcess('tint2', [], { env }));
    // Windows are placed in the work area: wait until the panel has claimed
    // its strip, or a window centred before that sits half a panel off.
    await waitFor('the tray host panel', async () => ((await workArea(env)).height < SCREEN.height ? true : undefined));
    return {
      display,
      env,
      async stop() {
        for (const process of started.reverse()) await process.stop();
      },
    };
  } catch (error) {
    for (const process of started.reverse()) await process.stop();
    throw error;
  }
}

// openbox now and then never takes over a fresh display; a second start does.
const WM_ATTEMPTS = 3;
const WM_WAIT_MS = 10_000;

async function startWindowManager(env: NodeJS.ProcessEnv): Promise<Started> {
  let last: Started | undefined;
  for (let attempt = 1; attempt <= WM_ATTEMPTS; attempt++) {
    last = startProcess('openbox', ['--sm-disable'], { env });
    try {
      await waitFor(
        'the window manager',
        async () => {
          const out = await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], env);
          return out.includes('window id') ? true : undefined;
        },
        WM_WAIT_MS,
      );
      return last;
    } catch (error) {
      await last.stop();
      if (attempt === WM_ATTEMPTS) throw new Error(`${String(error)}; openbox said: ${last.output()}`);
    }
  }
  throw new Error('unreachable');
}

/** A bare X server on a free display number, for programs that need no window manager. */
export async function startXvfb(): Promise<{ server: Started; display: string }> {
  const screen = `${SCREEN.width}x${SCREEN.height}x24`;
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    detached: true,
  });
  const server = track(child);
  const number = await new Promise<string>((resolve, reject) => {
    let text = '';
    const pipe = child.stdio[3] as NodeJS.ReadableStream;
    pipe.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) resolve(text.trim());
    });
    child.once('exit', () => reject(new Error(`Xvfb ended: ${server.output()}`)));
  });
  return { server, display: `:${number}` };
}
