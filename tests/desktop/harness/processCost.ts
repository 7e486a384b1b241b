// What a process tree costs the machine: CPU time from the scheduler's own
// per-thread counters (nanoseconds, /proc/<pid>/task/<tid>/schedstat) and
// memory as proportional set size (/proc/<pid>/smaps_rollup), summed over
// every process of one process group (a program started by the harness leads
// its own group, its web engine helpers included).
import { readdirSync, readFileSync } from 'node:fs';

/** The processes whose process group is `group`. */
export function groupMembers(group: number): number[] {
  const members: number[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = readOrEmpty(`/proc/${entry}/stat`);
    // The fields after the command's closing parenthesis: state, ppid, pgrp, ...
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(fields[2]) === group) members.push(Number(entry));
  }
  return members;
}

function readOrEmpty(path: string): string {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return ''; // the process or thread ended meanwhile
  }
}

/** A thread's time on a CPU so far (ns) and how many times it was put on one (schedstat's first and third fields). */
interface SchedStat {
  ns: number;
  slices: number;
}

/** The scheduler's counters of each thread ("pid/tid") of every process of the group. */
function groupSchedStats(group: number): Map<string, SchedStat> {
  const threads = new Map<string, SchedStat>();
  for (const pid of groupMembers(group)) {
    let tids: string[] = [];
    try {
      tids = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tids) {
      const fields = readOrEmpty(`/proc/${pid}/task/${tid}/schedstat`).split(' ');
      threads.set(`${pid}/${tid}`, { ns: Number(fields[0] || 0), slices: Number(fields[2] || 0) });
    }
  }
  return threads;
}

/**
 * CPU time between two readings: what each thread added, threads started
 * meanwhile counted whole. (Summing totals instead would take a process that
 * ended meanwhile off the figure with all it ever used.)
 */
function cpuNsBetween(before: Map<string, SchedStat>, after: Map<string, SchedStat>): number {
  let total = 0;
  for (const [thread, stat] of after) total += stat.ns - (before.get(thread)?.ns ?? 0);
  return total;
}

/** Memory of the whole group in KiB: proportional set size, and the part no process outside it shares (USS). */
export function groupMemoryKib(group: number): { pss: number; uss: number } {
  const memory = { pss: 0, uss: 0 };
  for (const pid of groupMembers(group)) {
    const rollup = readOrEmpty(`/proc/${pid}/smaps_rollup`);
    const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0);
    memory.pss += field('Pss');
    memory.uss += field('Private_Clean') + field('Private_Dirty');
  }
  return memory;
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Share of one core (in percent) the group used over the next `seconds`. */
export async function cpuPercent(group: number, seconds: number): Promise<number> {
  return (await cpuUse(group, seconds)).percent;
}

/** One thread's use over a measurement: share of a core, and how often it was put on a CPU per second. */
export interface ThreadUse {
  thread: string;
  percent: number;
  wakesPerSecond: number;
}

/** What the group used over the next `seconds`: the whole, and each thread that ran, busiest first. */
export async function cpuUse(group: number, seconds: number): Promise<{ percent: number; threads: ThreadUse[] }> {
  const before = groupSchedStats(group);
  const start = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const elapsedNs = Number(process.hrtime.bigint() - start);
  const after = groupSchedStats(group);
  const threads: ThreadUse[] = [];
  for (const [thread, stats] of after) {
    const previous = before.get(thread) ?? { ns: 0, slices: 0 };
    if (stats.ns <= previous.ns) continue;
    threads.push({
      thread: `${threadName(thread)} [${thread}]`,
      percent: ((stats.ns - previous.ns) / elapsedNs) * 100,
      wakesPerSecond: (stats.slices - previous.slices) / (elapsedNs / 1e9),
    });
  }
  threads.sort((a, b) => b.percent - a.percent);
  return { percent: (cpuNsBetween(before, after) / elapsedNs) * 100, threads };
}

/**
 * A thread ("pid/tid") named as "process kind: thread name", the kind being
 * the engine's --type switch for its helpers (renderer, gpu-process, ...).
 */
function threadName(thread: string): string {
  const [pid, tid] = thread.split('/');
  const type = /--type=([\w-]+)/.exec(readOrEmpty(`/proc/${pid}/cmdline`).replaceAll('\0', ' '))?.[1];
  const kind = type ?? readOrEmpty(`/proc/${pid}/comm`).trim();
  return `${kind}: ${readOrEmpty(`/proc/${pid}/task/${tid}/comm`).trim() || '(ended)'}`;
}

/**
 * A window in which a group counts as having settled: below this share of a
 * core. The engine's work after a page has loaded (code caching, then the
 * garbage collector's memory reducer about ten seconds in) runs at 0.5 to
 * 2 % for a few seconds; a looser bar let it fall into an idle measurement.
 */
const SETTLED_PERCENT = 0.5;
const SETTLE_WINDOW_S = 2;
const SETTLE_LIMIT_S = 60;

/**
 * Waits until the group has stopped working through what it just did (two
 * windows in a row below a small share of a core), or the limit passes, so
 * an idle measurement starts on an idle program.
 */
export async function settle(group: number): Promise<void> {
  let quiet = 0;
  for (let waited = 0; waited < SETTLE_LIMIT_S && quiet < 2; waited += SETTLE_WINDOW_S) {
    quiet = (await cpuPercent(group, SETTLE_WINDOW_S)) < SETTLED_PERCENT ? quiet + 1 : 0;
  }
}
