// Benchmark on the real app under Xvfb: a hands-free key press until the
// overlay shows the change (the counter raised, drawn), beside the show/hide
// hotkey's own latency (a press until the shown overlay page draws a frame),
// measured in the same run.  Run: npm run bench:hands-free
import { summary } from '../browser/benchStats';
import { invokeValue, type HostInternals } from './harness/app';
import { HOTKEYS, startHandsFreeScene, type HandsFreeScene } from './harness/handsFreeScene';
import { waitFor } from './harness/processes';

const PRESSES = 40;
const WARM_UP = 5;

type Watch = 'counter' | 'shown';

/**
 * Installs a watch in the overlay page before the press: it keeps the page's
 * clock (ms since the epoch) at the first frame after the counter's value
 * changes, or after the overlay is shown.
 */
async function arm(scene: HandsFreeScene, watch: Watch): Promise<void> {
  // No function-valued locals in here: the script runner would name them with a helper the page lacks.
  await scene.overlay.evaluate((kind) => {
    (window as unknown as { benchWatch: Promise<number> }).benchWatch = new Promise<number>((resolve) => {
      const stop = new AbortController();
      if (kind === 'counter') {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          requestAnimationFrame(() => resolve(performance.timeOrigin + performance.now()));
        });
        observer.observe(document.querySelector('[data-testid="counter-value"]')!, {
          childList: true,
          characterData: true,
          subtree: true,
        });
        return;
      }
      // The page stays "visible" to the engine while its window is hidden: the
      // host's status event saying the overlay is shown marks the show instead.
      const internals = (window as unknown as { __TAVREL_INTERNALS__: HostInternals }).__TAVREL_INTERNALS__;
      void internals
        .listen('overlay-status', (status) => {
          if (!(status as { visible: boolean }).visible || stop.signal.aborted) return;
          stop.abort();
          requestAnimationFrame(() => resolve(performance.timeOrigin + performance.now()));
        })
        .then((unlisten) => stop.signal.addEventListener('abort', () => unlisten()));
    });
  }, watch);
}

async function waitForShown(scene: HandsFreeScene, shown: boolean): Promise<void> {
  await waitFor(shown ? 'the overlay shown' : 'the overlay hidden', async () =>
    (await invokeValue<{ visible: boolean }>(scene.main, 'overlay_status')).visible === shown ? true : undefined,
  );
}

/** Time from starting the key press until the armed watch fires. */
async function timePress(scene: HandsFreeScene, keys: string, watch: Watch): Promise<number> {
  await arm(scene, watch);
  const pressedAt = Date.now();
  await scene.press(keys);
  const seenAt = await scene.overlay.evaluate(() => (window as unknown as { benchWatch: Promise<number> }).benchWatch);
  return seenAt - pressedAt;
}

async function main(): Promise<void> {
  const scene = await startHandsFreeScene();
  try {
    const handsFree: number[] = [];
    for (let index = 0; index < WARM_UP + PRESSES; index++) {
      const latency = await timePress(scene, HOTKEYS.counterUp.xdotool, 'counter');
      if (index >= WARM_UP) handsFree.push(latency);
    }
    const showHide: number[] = [];
    for (let index = 0; index < WARM_UP + PRESSES; index++) {
      await scene.press('alt+n');
      await waitForShown(scene, false);
      const latency = await timePress(scene, 'alt+n', 'shown');
      await waitForShown(scene, true);
      if (index >= WARM_UP) showHide.push(latency);
    }
    console.log('Tavrel hands-free benchmark: real app under Xvfb, keys pressed with xdotool');
    console.log(summary('show/hide hotkey -> overlay shown, drawn', showHide));
    console.log(summary('hands-free counter press -> overlay draws it', handsFree, showHide));
  } finally {
    await scene.stop();
  }
}

await main();
