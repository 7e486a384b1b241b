// Every speed figure of the app against its baseline, in one run:
// - start to a usable main page (the first start on a new account, and a start
//   again on its data, each against the floor's own; read once the start has
//   settled, no debugger attached while it runs), memory (PSS of the process
//   tree) and idle CPU of the real app under Xvfb (window manager, compositor,
//   tray), against a bare two-window Qt WebEngine program (build/bench/floor/tavrel_floor) started
//   alternately with it on the same display; memory and idle CPU come from a
//   start of each with no debugging connection;
// - idle CPU with a note open (focused and not), with the stand-in game running
//   and the overlay shown over it, and with the overlay locked;
// - the web benchmarks in headless Chromium: cross-window delivery against the
//   raw broadcast round trip, keystroke to paint (on the frame clock, and with
//   frames drawn at once) and opening of a large note,
//   opening a note document of 5,000 stored updates.
// Run: npm run bench:speed (TAVREL_BENCH_RUNS, TAVREL_BENCH_IDLE_SECONDS to change the counts;
// TAVREL_BENCH_PARTS=starts,scene,web to run only some parts; TAVREL_BENCH_THREADS=1 to print
// what each thread used in every idle measurement).
import { loadavg } from 'node:os';
import { basename, join } from 'node:path';
import type { Page } from 'playwright-core-140';
import { OPEN_LABEL, PACED_LABEL, measureCrossWindow, type WriteSeries } from '../browser/benchCrossWindow';
import { percentile } from '../browser/benchStats';
import { measureEditor } from '../browser/editorSpeed';
import {
  REPO_ROOT,
  appEnv,
  attachToPages,
  invokeValue,
  makeUserDirs,
  restoreWindowFocus,
  tavrelBinary,
  type UserDirs,
} from './harness/app';
import { startDesktop, type Desktop } from './harness/display';
import { mainEditor, startHandsFreeScene } from './harness/handsFreeScene';
import { cpuUse, groupMemoryKib, settle } from './harness/processCost';
import { freePort, run, startProcess, waitFor, type Started } from './harness/processes';
import { describeWindow, windowTitled, windowsTitled } from './harness/x11';

const RUNS = Number(process.env.TAVREL_BENCH_RUNS ?? 5);
const IDLE_SECONDS = Number(process.env.TAVREL_BENCH_IDLE_SECONDS ?? 20);
const PARTS = new Set((process.env.TAVREL_BENCH_PARTS ?? 'starts,scene,web').split(','));
const PRINT_THREADS = process.env.TAVREL_BENCH_THREADS === '1';

/** The element whose first paint makes a page usable: the floor's heading, the empty library's button. */
const FLOOR_READY = 'floor-ready';
const LIBRARY_USABLE = 'library-usable';

function floorBinary(): string {
  return process.env.TAVREL_FLOOR_BIN ?? join(REPO_ROOT, 'build', 'bench', 'floor', 'tavrel_floor');
}

/** Settled memory and idle CPU of one start of a program. */
interface QuietFigures {
  pssKib: number;
  ussKib: number;
  idlePercent: number;
}

/** A program's first start (a new account) and its start again on that account to a usable page, and its figures when left alone. */
interface StartFigures extends QuietFigures {
  startMs: number;
  againMs: number;
}

/** The page clock (ms since the epoch) at the first paint of the element named `name` for Element Timing. */
async function firstPaintOf(page: Page, name: string): Promise<number> {
  return page.evaluate(
    (identifier) =>
      new Promise<number>((resolve) => {
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries() as unknown as { identifier: string; renderTime: number }[]) {
            if (entry.identifier === identifier) resolve(performance.timeOrigin + entry.renderTime);
          }
        }).observe({ type: 'element', buffered: true });
      }),
    name,
  );
}

/** Idle CPU of the settled group over IDLE_SECONDS, with each thread's share printed when asked. */
async function idlePercent(group: number, label: string): Promise<number> {
  await settle(group);
  const use = await cpuUse(group, IDLE_SECONDS);
  if (PRINT_THREADS) {
    console.log(`  ${label}: ${use.percent.toFixed(2)} % of a core`);
    for (const { thread, percent, wakesPerSecond } of use.threads.filter((use) => use.percent >= 0.005)) {
      console.log(
        `    ${percent.toFixed(3).padStart(7)} %  ${wakesPerSecond.toFixed(1).padStart(6)} wakes/s  ${thread}`,
      );
    }
  }
  return use.percent;
}

/** A program the bench starts: its binary, its main window and page, and what makes that page usable. */
interface Program {
  label: string;
  binary: string;
  executable: string;
  mainTitle: string;
  pageTitle: string;
  readyElement: string;
}

const FLOOR: Program = {
  label: 'floor',
  binary: floorBinary(),
  executable: 'tavrel_floor',
  mainTitle: 'Floor main',
  pageTitle: 'Floor main',
  readyElement: FLOOR_READY,
};

const APP: Program = {
  label: 'app, empty library',
  binary: tavrelBinary(),
  // Its windows' WM_CLASS instance: "tavrel", or the name of the build under TAVREL_BIN.
  executable: basename(tavrelBinary()),
  mainTitle: 'Tavrel',
  pageTitle: 'Notes · Tavrel',
  readyElement: LIBRARY_USABLE,
};

/** Spawns `program` on `user`'s data and waits until its main window is on screen. */
async function startShown(
  desktop: Desktop,
  user: UserDirs,
  program: Program,
  extraEnv: NodeJS.ProcessEnv = {},
): Promise<Started> {
  const env = appEnv(desktop, user, extraEnv);
  const started = startProcess(program.binary, [], { env });
  try {
    await waitFor(`the ${program.label} main window on screen`, async () => {
      if (started.child.exitCode !== null) throw new Error(`${program.label} ended: ${started.output()}`);
      const ids = await windowsTitled(env, program.mainTitle, program.executable);
      return ids.length === 1 && (await describeWindow(env, ids[0]!)).viewable ? true : undefined;
    });
    return started;
  } catch (error) {
    await started.stop();
    throw error;
  }
}

/**
 * Spawn to the first paint of the program's usable page in one start on `user`'s data. The paint
 * is read from the page's buffered Element Timing once the start has settled: a DevTools client
 * attached while the program starts would cost it time that a player's start does not pay.
 */
async function timedStart(desktop: Desktop, user: UserDirs, program: Program): Promise<number> {
  const debugPort = await freePort();
  const spawnedAt = Date.now();
  const started = await startShown(desktop, user, program, {
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`,
  });
  try {
    await settle(started.pid);
    const pages = await attachToPages(debugPort);
    try {
      const main = await waitFor(`the ${program.label} main page`, async () => {
        for (const page of pages.browser.contexts().flatMap((context) => context.pages())) {
          if ((await page.title()) === program.pageTitle) return page;
        }
        return undefined;
      });
      return (await firstPaintOf(main, program.readyElement)) - spawnedAt;
    } finally {
      await pages.close();
    }
  } finally {
    await started.stop();
  }
}

/**
 * Memory and idle CPU of a start with no debugging connection, once its main
 * window is on screen and it has settled. A DevTools client makes a page in a
 * view never yet shown (the floor's second window, the app's overlay) ask for
 * a frame sixty times a second, about 0.2 % of a core no player pays.
 */
async function quietFigures(desktop: Desktop, user: UserDirs, program: Program): Promise<QuietFigures> {
  const started = await startShown(desktop, user, program);
  try {
    const idle = await idlePercent(started.pid, program.label);
    const memory = groupMemoryKib(started.pid);
    return { pssKib: memory.pss, ussKib: memory.uss, idlePercent: idle };
  } finally {
    await started.stop();
  }
}

/** A first start of `program` on a new account, a start again on its data, and its quiet figures. */
async function runProgram(desktop: Desktop, program: Program): Promise<StartFigures> {
  const user = makeUserDirs();
  try {
    // A first start makes what a program keeps on disk: the app its web profile and notes cache
    // (the floor keeps its profile in memory), both the toolkit's and the GL driver's shader
    // caches in the account's cache directory. Every later start, the one a player meets daily,
    // reads them.
    const startMs = await timedStart(desktop, user, program);
    const againMs = await timedStart(desktop, user, program);
    const quiet = await quietFigures(desktop, user, program);
    return { startMs, againMs, ...quiet };
  } finally {
    user.remove();
  }
}

type SceneState =
  | 'overlay locked over the game'
  | 'overlay shown over the game'
  | 'a note open, not focused'
  | 'a note open and focused';

/**
 * Idle CPU (percent of a core) of the app in each state of a session with a note, the game and the
 * overlay, read with the DevTools connection that drives the session: the overlay has been shown
 * by then, so no view that was never shown asks for frames.
 */
async function sceneIdle(): Promise<Map<SceneState, number>> {
  const figures = new Map<SceneState, number>();
  const scene = await startHandsFreeScene();
  try {
    // Measured as a player has it: the main window has no focus while the game is in front.
    await restoreWindowFocus(scene.main);
    await restoreWindowFocus(scene.overlay);
    const group = scene.app.process.pid;
    const measure = async (state: SceneState) => figures.set(state, await idlePercent(group, state));
    await measure('overlay locked over the game');
    await invokeValue(scene.main, 'overlay_set_locked', { locked: false });
    await measure('overlay shown over the game');
    await invokeValue(scene.main, 'overlay_set_visible', { visible: false });
    await scene.game.stop();
    const env = scene.app.env;
    await run('xdotool', ['windowactivate', '--sync', (await windowTitled(env, 'Tavrel')).id], env);
    await scene.main.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await measure('a note open, not focused');
    await mainEditor(scene.main).locator('.ProseMirror').click();
    await waitFor('the editor focused', async () =>
      (await scene.main.evaluate(() => document.activeElement?.classList.contains('ProseMirror'))) ? true : undefined,
    );
    await measure('a note open and focused');
    return figures;
  } finally {
    await scene.stop();
  }
}

const median = (values: number[]) => percentile(values, 50);
const verdict = (met: boolean) => (met ? 'met' : 'NOT met');
const loadAverage = () =>
  loadavg()
    .map((value) => value.toFixed(2))
    .join(' ');

function print(name: string, figure: string, bar = ''): void {
  console.log(`${name.padEnd(54)} ${figure.padEnd(42)} ${bar}`);
}

/** Start, memory and idle CPU of the app and the floor, started in turn; answers the floor's idle CPU. */
async function startsAndIdle(desktop: Desktop): Promise<number> {
  const floor: StartFigures[] = [];
  const app: StartFigures[] = [];
  for (let index = 0; index < RUNS; index++) {
    floor.push(await runProgram(desktop, FLOOR));
    app.push(await runProgram(desktop, APP));
  }
  const floorStart = Math.round(median(floor.map((run) => run.startMs)));
  const floorPss = median(floor.map((run) => run.pssKib));
  const floorIdle = median(floor.map((run) => run.idlePercent));
  const appStart = Math.round(median(app.map((run) => run.startMs)));
  const appPss = median(app.map((run) => run.pssKib));
  const mib = (kib: number) => `${(kib / 1024).toFixed(0)} MiB`;
  const floorAgain = Math.round(median(floor.map((run) => run.againMs)));
  print(
    'floor: first start, start again, PSS, idle',
    `${floorStart} ms, ${floorAgain} ms, ${mib(floorPss)}, ${floorIdle.toFixed(2)} %`,
  );
  const startRatio = appStart / floorStart;
  print(
    'first start to a usable main page (new profile)',
    `${appStart} ms, ratio ${startRatio.toFixed(2)}`,
    `bar ≤ 1.2: ${verdict(startRatio <= 1.2)}`,
  );
  const againStart = Math.round(median(app.map((run) => run.againMs)));
  const againRatio = againStart / floorAgain;
  print(
    'start again to a usable main page (its profile)',
    `${againStart} ms, ratio ${againRatio.toFixed(2)}`,
    `bar ≤ 1.2: ${verdict(againRatio <= 1.2)}`,
  );
  const pssRatio = appPss / floorPss;
  print(
    'memory (PSS of the process tree)',
    `${mib(appPss)}, ratio ${pssRatio.toFixed(2)}`,
    `bar ≤ 1.1: ${verdict(pssRatio <= 1.1)}`,
  );
  // PSS splits the engine's libraries among every process mapping them, other
  // programs on the machine included; the private part does not depend on them.
  const [floorUss, appUss] = [floor, app].map((runs) => median(runs.map((run) => run.ussKib)));
  print(
    'memory (private to the tree, USS)',
    `${mib(appUss)} against ${mib(floorUss)}, ratio ${(appUss / floorUss).toFixed(2)}`,
  );
  printIdle('empty library', median(app.map((run) => run.idlePercent)), floorIdle);
  return floorIdle;
}

function printIdle(state: string, percent: number, floorIdle: number, barred = true): void {
  const excess = percent - floorIdle;
  const bar = barred ? `bar ≤ 0.10: ${verdict(excess <= 0.1)}` : '(no bar)';
  print(`idle, ${state}`, `${percent.toFixed(2)} % of a core, excess ${excess.toFixed(2)}`, bar);
}

async function webFigures(): Promise<void> {
  const crossWindow = await measureCrossWindow();
  const deliveryRatio = (series: WriteSeries) => {
    const deliveryP95 = percentile(series.delivery, 95);
    const roundTripP95 = percentile(series.channelRoundTrip, 95);
    return { text: `${deliveryP95.toFixed(2)} / ${roundTripP95.toFixed(2)} ms`, ratio: deliveryP95 / roundTripP95 };
  };
  const paced = deliveryRatio(crossWindow.paced);
  print(
    `cross-window delivery p95 / broadcast p95, ${PACED_LABEL}`,
    `${paced.text}, ratio ${paced.ratio.toFixed(1)}`,
    `bar ≤ 3: ${verdict(paced.ratio <= 3)}`,
  );
  const backToBack = deliveryRatio(crossWindow.backToBack);
  print('  the same, writes back to back', `${backToBack.text}, ratio ${backToBack.ratio.toFixed(1)}`);
  const updatesOpen = median(crossWindow.opens);
  print(`${OPEN_LABEL}, median`, `${updatesOpen.toFixed(1)} ms`, `bar ≤ 50: ${verdict(updatesOpen <= 50)}`);
  const editor = await measureEditor();
  const p95 = (values: number[]) => percentile(values, 95);
  const [keyP95, bareP95] = [p95(editor.latencies), p95(editor.bareLatencies)];
  print(
    `editor keystroke to paint p95, ~${editor.words} words`,
    `${keyP95.toFixed(1)} ms, ratio ${(keyP95 / bareP95).toFixed(2)}, 60 Hz frame clock`,
  );
  print('  the same in a bare editable element, same paragraphs', `${bareP95.toFixed(1)} ms`);
  // The wait for the frame clock's next tick (up to 16.7 ms) is in both figures
  // above; with frames drawn at once, what is left is the work of a key.
  const [workP95, bareWorkP95] = [p95(editor.unthrottled.latencies), p95(editor.unthrottled.bareLatencies)];
  print(
    '  the same, frames drawn at once (no frame clock)',
    `${workP95.toFixed(1)} ms, bare element ${bareWorkP95.toFixed(1)} ms`,
    `bar < 16: ${verdict(workP95 < 16)}`,
  );
  const bigOpen = median(editor.opens);
  print('opening that note, median', `${bigOpen.toFixed(0)} ms`, `bar ≤ 300: ${verdict(bigOpen <= 300)}`);
}

async function main(): Promise<void> {
  console.log(
    `Tavrel speed against its baselines: ${RUNS} alternating starts of each program, idle over ${IDLE_SECONDS} s`,
  );
  console.log(`load average at start: ${loadAverage()}`);
  if (PARTS.has('starts') || PARTS.has('scene')) {
    const desktop = await startDesktop();
    try {
      // The scene's states are excesses over the floor's idle, so the floor runs for them too.
      const floorIdle = await startsAndIdle(desktop);
      if (PARTS.has('scene')) {
        const scene = await sceneIdle();
        for (const [state, percent] of scene) printIdle(state, percent, floorIdle, state !== 'a note open and focused');
      }
    } finally {
      await desktop.stop();
    }
  }
  if (PARTS.has('web')) await webFigures();
  console.log(`load average at end: ${loadAverage()}`);
}

await main();
