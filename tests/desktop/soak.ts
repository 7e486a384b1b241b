// The soak run (not part of the test suite): the real app under Xvfb for a
// long time with a stand-in game starting, moving, going full screen and
// exiting in a loop, the overlay toggled and locked by its hotkeys and the
// pinned note edited by hands-free keys and typing. Resident memory, open
// file descriptors and threads of the app and its engine processes are
// sampled; at the end it prints their growth per hour (a least-squares slope
// over the samples after the first tenth of the run) and every warning line
// the app printed.
//
//   npm run soak                     one hour
//   SOAK_MINUTES=240 npm run soak    longer
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { invokeValue } from './harness/app';
import { SCREEN } from './harness/display';
import { startStandInGame, type StandInGame } from './harness/game';
import { HOTKEYS, mainEditor, startHandsFreeScene } from './harness/handsFreeScene';
import { run, waitFor } from './harness/processes';
import { describeWindow, windowsTitled } from './harness/x11';

const MINUTES = Number(process.env.SOAK_MINUTES ?? 60);
const REPORT = process.env.SOAK_REPORT ?? 'soak-report.json';
// A soak shares the machine: a slow step is not what it looks for, a stuck one is.
const STEP_TIMEOUT_MS = 120_000;
// Process detection sees the whole machine: a name of its own keeps another
// run's stand-in game from counting as this one's.
const GAME_PROCESS = `soak${process.pid}`;

interface Sample {
  minute: number;
  cycles: number;
  rssKb: number;
  fds: number;
  threads: number;
  load: number;
}

/** The app's process and every process below it (the web engine's). */
function processTree(root: number): number[] {
  const parents = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) {
    for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  }
  return tree;
}

function sample(root: number, started: number, cycles: number): Sample {
  let rssKb = 0;
  let fds = 0;
  let threads = 0;
  for (const pid of processTree(root)) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      rssKb += Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0);
      threads += Number(/^Threads:\s+(\d+)/m.exec(status)?.[1] ?? 0);
      fds += readdirSync(`/proc/${pid}/fd`).length;
    } catch {
      // gone meanwhile
    }
  }
  return { minute: (Date.now() - started) / 60000, cycles, rssKb, fds, threads, load: loadavg()[0] };
}

/** Least-squares slope of `value` over minutes, per hour. */
function perHour(samples: Sample[], value: (s: Sample) => number): number {
  const n = samples.length;
  if (n < 2) return 0;
  const mx = samples.reduce((a, s) => a + s.minute, 0) / n;
  const my = samples.reduce((a, s) => a + value(s), 0) / n;
  let num = 0;
  let den = 0;
  for (const s of samples) {
    num += (s.minute - mx) * (value(s) - my);
    den += (s.minute - mx) ** 2;
  }
  return den === 0 ? 0 : (num / den) * 60;
}

async function main(): Promise<void> {
  const scene = await startHandsFreeScene();
  const { app, main: mainPage, note } = scene;
  const env = app.env;
  let game: StandInGame | undefined = scene.game;
  const started = Date.now();
  const samples: Sample[] = [];
  let cycles = 0;
  const detected = async (want: boolean) => {
    await waitFor(
      want ? 'the game detected' : 'the game gone',
      async () => {
        const status = await invokeValue<{ detected: { gameId: string } | null }>(mainPage, 'overlay_status');
        return (status.detected?.gameId === note.gameId) === want ? true : undefined;
      },
      STEP_TIMEOUT_MS,
    );
  };
  const overlayViewable = async (want: boolean) => {
    await waitFor(
      want ? 'the overlay shown' : 'the overlay hidden',
      async () => {
        const ids = await windowsTitled(env, 'Tavrel Overlay');
        const viewable = ids.length === 1 && (await describeWindow(env, ids[0]!)).viewable;
        return viewable === want ? true : undefined;
      },
      STEP_TIMEOUT_MS,
    );
  };
  try {
    await invokeValue(mainPage, 'set_binding', { gameId: note.gameId, process: GAME_PROCESS });
    samples.push(sample(app.process.pid, started, cycles));
    let ended: number | string | undefined;
    void app.process.exited.then((code) => (ended = code));
    while (Date.now() - started < MINUTES * 60000) {
      if (ended !== undefined) throw new Error(`the app ended (${ended}) after ${cycles} cycles`);
      // The game exits and starts again.
      await game?.stop();
      game = undefined;
      await detected(false);
      game = await startStandInGame(env, GAME_PROCESS, 'Tavrel Test Game', { width: 900, height: 700 });
      await detected(true);
      await run('xdotool', ['windowactivate', '--sync', game.windowId], env);
      // It moves, then fills the screen (borderless full screen), then returns.
      await run('xdotool', ['windowmove', '--sync', game.windowId, String(50 + (cycles % 7) * 20), '40'], env);
      await run('xdotool', ['windowmove', '--sync', game.windowId, '0', '0'], env);
      await run('xdotool', ['windowsize', '--sync', game.windowId, String(SCREEN.width), String(SCREEN.height)], env);
      await run('xdotool', ['windowsize', '--sync', game.windowId, '900', '700'], env);
      // The overlay: shown, unlocked and locked again, hidden, shown.
      await invokeValue(mainPage, 'overlay_set_locked', { locked: true });
      await invokeValue(mainPage, 'overlay_set_visible', { visible: true });
      await overlayViewable(true);
      await scene.press('alt+l');
      await scene.press('alt+l');
      await scene.press('alt+n');
      await overlayViewable(false);
      await scene.press('alt+n');
      await overlayViewable(true);
      // Notes edited: hands-free keys on the overlay, typing in the main window.
      await scene.press(HOTKEYS.counterUp.xdotool);
      await scene.press(HOTKEYS.tickNext.xdotool);
      const editor = mainEditor(mainPage).locator('.ProseMirror[contenteditable="true"]');
      await editor.press('End');
      await editor.pressSequentially(` cycle ${cycles}.`);
      cycles += 1;
      const last = samples[samples.length - 1];
      if (Date.now() - started - last.minute * 60000 >= 30000) {
        const next = sample(app.process.pid, started, cycles);
        samples.push(next);
        console.log(JSON.stringify(next));
      }
    }
  } finally {
    const output = app.process.output();
    await game?.stop();
    await scene.stop();
    const settled = samples.filter((s) => s.minute >= MINUTES / 10);
    const warnings = output.split('\n').filter((line) => /warn|error|critical|fatal/i.test(line));
    const report = {
      minutes: (Date.now() - started) / 60000,
      cycles,
      growthPerHour: {
        rssKb: Math.round(perHour(settled, (s) => s.rssKb)),
        fds: perHour(settled, (s) => s.fds),
        threads: perHour(settled, (s) => s.threads),
      },
      first: samples[0],
      last: samples[samples.length - 1],
      meanLoad: samples.reduce((a, s) => a + s.load, 0) / Math.max(samples.length, 1),
      warnings,
      samples,
    };
    writeFileSync(REPORT, JSON.stringify(report, null, 2));
    writeFileSync(`${REPORT}.app.log`, output);
    console.log(JSON.stringify({ ...report, samples: undefined }, null, 2));
  }
}

await main();
