// The real program under a display of the bench's own: the Xvfb server, fresh homes, the process
// tree read from /proc, and starting and closing `window_bench` with a page script.
import { afterAll, beforeAll } from 'vitest';
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import {
  closeSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  readdirSync,
  readFileSync,
  readSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { build } from '../tests/e2e/harness';

/** A file's text, or '' when it cannot be read (a process that has just ended). */
export const read = (path: string) => {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return '';
  }
};

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/**
 * The engine's floor for start-up and idle memory: the same host and renderer showing the
 * program's smallest file (a script chunk of a hundred bytes or so, drawn as a line of text) in
 * place of its page.
 */
export function engineFloor(): { name: string; env: Record<string, string> } {
  const dir = join(build, 'ui', 'assets');
  const scripts = readdirSync(dir).filter((f) => f.endsWith('.js'));
  const smallest = scripts.sort((a, b) => statSync(join(dir, a)).size - statSync(join(dir, b)).size)[0];
  return { name: 'floor: the engine showing a line of text', env: { LARKPAGE_BENCH_PAGE: `assets/${smallest}` } };
}

/** The pid and every descendant of it. */
export function tree(pid: number): number[] {
  const out = [pid];
  for (let i = 0; i < out.length; i++) {
    let tasks: string[] = [];
    try {
      tasks = readdirSync(`/proc/${out[i]}/task`);
    } catch {
      continue;
    }
    for (const t of tasks) {
      for (const c of read(`/proc/${out[i]}/task/${t}/children`).split(' ')) if (c.trim()) out.push(Number(c));
    }
  }
  return out;
}

/** The program's application-data folder below a home. */
export const APP = join('data', 'com.cobaltreedhq.writer');

/** The thread ids of a process; none once it has ended. */
function tasksOf(pid: number): string[] {
  try {
    return readdirSync(`/proc/${pid}/task`);
  } catch {
    return [];
  }
}

const schedNs = (pid: number, tid: string) => Number(read(`/proc/${pid}/task/${tid}/schedstat`).split(' ')[0] || 0);

/** CPU in ns that the threads of these processes have run, to the nanosecond (schedstat). */
export function threadsCpuNs(pids: number[]): number {
  let ns = 0;
  for (const p of pids) for (const t of tasksOf(p)) ns += schedNs(p, t);
  return ns;
}

/** Each thread of these processes: its process's and its own name, its id, and its CPU in ns. */
export function threads(pids: number[]): { process: string; name: string; tid: string; ns: number }[] {
  return pids.flatMap((p) => {
    const process = read(`/proc/${p}/comm`).trim();
    return tasksOf(p).map((tid) => ({
      process,
      name: read(`/proc/${p}/task/${tid}/comm`).trim(),
      tid,
      ns: schedNs(p, tid),
    }));
  });
}

let xvfb: ChildProcess | undefined;
let display = '';
const homes: string[] = [];

/** Starts an Xvfb server for the file's tests and removes their homes afterwards. */
export function useDisplay(): void {
  beforeAll(async () => {
    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    xvfb = server;
    display = await new Promise<string>((resolve, reject) => {
      let text = '';
      server.stdio[3]!.on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) resolve(':' + text.trim());
      });
      server.once('exit', () => reject(new Error('Xvfb did not start')));
    });
  });
  afterAll(() => {
    xvfb?.kill();
    for (const h of homes) {
      try {
        rmSync(h, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
      } catch {
        // A stray web process still writes there: a leftover folder in /tmp fails no figure.
      }
    }
  });
}

/** A fresh home, short enough for WebKit's socket paths. */
export function freshHome(): string {
  const home = mkdtempSync('/tmp/lp.');
  homes.push(home);
  mkdirSync(join(home, 'run'), { mode: 0o700 });
  return home;
}

/**
 * Removes a home; a web process may still be writing its cache a moment after the program ends.
 * A home that is still in use is left for the removal after the file's tests: it never fails a figure.
 */
export function removeHome(home: string): void {
  try {
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  } catch {
    if (!homes.includes(home)) homes.push(home);
  }
}

/** The environment of a program on the bench's display with its folders in home. */
export function programEnv(home: string, extra: Record<string, string> = {}): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_STATE_HOME: join(home, 'state'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_RUNTIME_DIR: join(home, 'run'),
    ...extra,
  };
  delete env.WAYLAND_DISPLAY;
  return env;
}

/** A running program: its host process, the session that holds it, and its wall-clock start. */
export interface Run {
  host: number;
  child: ChildProcess;
  home: string;
  env: NodeJS.ProcessEnv;
  startEpoch: number;
  /** Each key press and wheel step the window has had, as wall-clock ms from the X server's time stamp. */
  pressed: { keys: number[]; wheel: number[] };
  /** The end of each of the window's paints, as wall-clock ms (with LARKPAGE_BENCH_PAINTS set). */
  paints: number[];
}

/**
 * Starts `window_bench` with the page script, in its own session bus and process group. An
 * environment naming LARKPAGE_BENCH_PROGRAM starts that executable instead (another build's
 * `window_bench`), so that two builds can be measured in turn within one run.
 */
export async function launchProgram(home: string, env: NodeJS.ProcessEnv, pageScript: string): Promise<Run> {
  const program = env.LARKPAGE_BENCH_PROGRAM || join(build, 'cmake', 'window_bench');
  // Every page script times its events with bench/page-events.js.
  const script = join(home, 'page-script.js');
  writeFileSync(script, read(join(import.meta.dirname, 'page-events.js')) + read(pageScript));
  const child = spawn('dbus-run-session', ['--', program, script], {
    env,
    detached: true,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const pressed = { keys: [] as number[], wheel: [] as number[] };
  const paints: number[] = [];
  const startEpoch = await new Promise<number>((resolve, reject) => {
    let text = '';
    child.stdout!.on('data', (chunk) => {
      text += chunk;
      const lines = text.split('\n');
      text = lines.pop()!;
      for (const line of lines) {
        const [key, value] = line.split(' ');
        if (key === 'process_start_epoch_ms') resolve(Number(value));
        else if (key === 'keydown_epoch_ms') pressed.keys.push(Number(value));
        else if (key === 'wheel_epoch_ms') pressed.wheel.push(Number(value));
        else if (key === 'paint_epoch_ms') paints.push(Number(value));
      }
    });
    child.once('exit', () => reject(new Error('the program ended at start')));
  });
  let host = 0;
  for (let waited = 0; !host && waited < 5000; waited += 10) {
    host = tree(child.pid!).find((p) => read(`/proc/${p}/comm`).trim() === 'window_bench') ?? 0;
    if (!host) await sleep(10);
  }
  if (!host) throw new Error('no window_bench process');
  return { host, child, home, env, startEpoch, pressed, paints };
}

export function xdotool(run: Run, ...args: string[]): string {
  return execFileSync('xdotool', args, { env: run.env, encoding: 'utf8' }).trim();
}

/** Closes the window as a window manager would, and waits (up to `ms`) for the process tree to end. */
export async function closeProgram(run: Run, ms: number): Promise<void> {
  const exited = new Promise((r) => run.child.once('exit', r));
  try {
    const win = xdotool(run, 'search', '--onlyvisible', '--name', '^Larkpage$').split('\n')[0];
    execFileSync(join(build, 'cmake', 'xclose'), [win], { env: run.env });
  } catch {
    // No window to close: the group is ended below.
  }
  const timeout = sleep(ms).then(() => 'late');
  if ((await Promise.race([exited, timeout])) === 'late') process.kill(-run.child.pid!, 'SIGKILL');
  // The web processes end a moment after the host.
  for (let i = 0; i < 50 && tree(run.child.pid!).length > 1; i++) await sleep(100);
}

/** What bench/page-events.js wrote for a page's events. */
export interface PageEvents {
  stamp_epoch_ms: number[];
  listener_epoch_ms: number[];
  handled_epoch_ms: number[];
  frame_start_epoch_ms: number[];
  frame_end_epoch_ms: number[];
}

/**
 * Per event, ms from its time as the X server stamped it (printed by window_bench) to its
 * listener, to the end of its handlers, to its frame's start and to the end of that frame. The
 * page's events are the presses from some point on: found where the page's own stamps, off by as
 * much as 20 ms but by the same amount throughout, keep the presses' spacing.
 */
export async function eventTimes(run: Run, kind: 'keys' | 'wheel', page: PageEvents) {
  const pressed = run.pressed[kind];
  const count = page.stamp_epoch_ms.length;
  // The page may have written its record before the host's lines were read.
  for (let waited = 0; pressed.length < count && waited < 5000; waited += 20) await sleep(20);
  const offsets = (from: number) => page.stamp_epoch_ms.map((stamp, i) => stamp - pressed[from + i]);
  let first = 0;
  for (; first + count <= pressed.length; first++) {
    const o = offsets(first);
    if (Math.max(...o) - Math.min(...o) <= 2) break;
  }
  if (first + count > pressed.length)
    throw new Error(`the page's ${count} ${kind} match none of the ${pressed.length} window_bench printed`);
  const at = pressed.slice(first, first + count);
  const since = (times: number[]) => times.map((t, i) => t - at[i]);
  return {
    at,
    latencies: since(page.frame_end_epoch_ms),
    delivered: since(page.listener_epoch_ms),
    handled: since(page.handled_epoch_ms),
    framed: since(page.frame_start_epoch_ms),
  };
}

/** The processes of the tree that memory and CPU are summed over, by their command names. */
export type Role = 'host' | 'web' | 'network';
export const ROLES: Record<string, Role> = { window_bench: 'host', WebKitWebProces: 'web', WebKitNetworkPr: 'network' };

/**
 * RSS, PSS and private dirty memory (pages the process wrote and maps alone: heap, stacks,
 * relocated library data) in MB per role (host, web, network), summed over the processes of each.
 * Unlike PSS, and unlike private clean pages (library pages no other process maps just then), it
 * does not change with what other programs on the machine run.
 */
export function memory(pids: number[]): Record<Role, { rss: number; pss: number; own: number }> {
  const out = {
    host: { rss: 0, pss: 0, own: 0 },
    web: { rss: 0, pss: 0, own: 0 },
    network: { rss: 0, pss: 0, own: 0 },
  };
  for (const p of pids) {
    const role = ROLES[read(`/proc/${p}/comm`).trim()];
    if (!role) continue;
    const rollup = read(`/proc/${p}/smaps_rollup`);
    const kb = (key: string) => Number(new RegExp(`^${key}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
    out[role].rss += kb('Rss') / 1024;
    out[role].pss += kb('Pss') / 1024;
    out[role].own += kb('Private_Dirty') / 1024;
  }
  return out;
}

const PAGE = 4096;
const PAGEMAP_CHUNK = 1 << 16;

/**
 * The physical memory the tree holds, in MB, each page counted once however many of its processes
 * map it: unlike PSS, it does not fall when other programs share the same libraries. Read from
 * /proc/<pid>/pagemap, whose page frame numbers only root can see; null otherwise.
 */
export function distinctPages(pids: number[]): number | null {
  const frames = new Set<number>();
  const buffer = Buffer.alloc(PAGEMAP_CHUNK * 8);
  for (const p of pids) {
    // Only the mappings with resident pages: the engine reserves tens of GB it never touches.
    const ranges: [number, number][] = [];
    let range: [number, number] = [0, 0];
    for (const line of read(`/proc/${p}/smaps`).split('\n')) {
      const head = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
      if (head) range = [parseInt(head[1], 16) / PAGE, parseInt(head[2], 16) / PAGE];
      else if (line.startsWith('Rss:') && !/^Rss:\s+0 /.test(line)) ranges.push(range);
    }
    let fd: number;
    try {
      fd = openSync(`/proc/${p}/pagemap`, 'r');
    } catch {
      continue;
    }
    try {
      for (const [first, end] of ranges) {
        for (let page = first; page < end; page += PAGEMAP_CHUNK) {
          const count = Math.min(PAGEMAP_CHUNK, end - page);
          const got = readSync(fd, buffer, 0, count * 8, page * 8) / 8;
          for (let i = 0; i < got; i++) {
            const high = buffer.readUInt32LE(i * 8 + 4);
            if ((high & 0x80000000) === 0) continue; // not present (or swapped out)
            const frame = (high & 0x7fffff) * 2 ** 32 + buffer.readUInt32LE(i * 8);
            if (frame !== 0) frames.add(frame);
          }
        }
      }
    } finally {
      closeSync(fd);
    }
  }
  return frames.size > 0 ? (frames.size * PAGE) / (1024 * 1024) : null;
}
