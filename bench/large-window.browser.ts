// The real program under Xvfb on large inputs, the renderer the host chooses: the Write view of a
// folder of 340 scenes (first screen, busy period, typing in a section in the middle), a backup of
// 10,000 documents imported and loaded again at the next start, and a single 5 MB paragraph, each
// beside the engine's floor for the same work.
//
// Run alone: LARKPAGE_BUILD=$PWD/build npx vitest run --config bench/vitest.config.ts bench/large-window.browser.ts
// (add -t '340 scenes' for the folder and its typing only).
// For the folder: LARKPAGE_BENCH_RUNS=N sets its runs; LARKPAGE_BENCH_ONLY=busy leaves out the
// typing; LARKPAGE_BENCH_RENDERERS='{"name": {"VAR": "value"}}' adds cases measured in turn with
// the chosen one in each run (a case may name another build's window_bench in
// LARKPAGE_BENCH_PROGRAM, for an A/B of two builds); LARKPAGE_BENCH_PERF=DIR records
// `perf record -g` on the web process from the click to the end of its busy period;
// LARKPAGE_BENCH_FRAMES=1 prints each frame's start in the 3 s after the click, LARKPAGE_BENCH_CPU=1
// the web process's CPU in each 50 ms step of the busy period.
//
// The busy period ends where the web process then uses less than 10 ms of CPU in a second.
import { test } from 'vitest';
import { spawn } from 'node:child_process';
import { cpSync, lstatSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { join } from 'node:path';
import { writeProject } from '../tests/e2e/harness';
import { generateProject } from '../ui/project/generate';
import type { Project } from '../ui/project/records';
import { figure, median, percentile } from './figures';
import { writeBackup } from './large-project';
import {
  APP,
  closeProgram,
  freshHome,
  launchProgram,
  programEnv,
  removeHome,
  read,
  sleep,
  threadsCpuNs,
  tree,
  useDisplay,
  xdotool,
  eventTimes,
  type PageEvents,
  type Run,
} from './real-program';

const RUNS = Number(process.env.LARKPAGE_BENCH_RUNS || 3);
const TYPING = process.env.LARKPAGE_BENCH_ONLY !== 'busy';
/** The folder's cases, each started in turn in every run: the chosen renderer and any given. */
const CASES: [string, Record<string, string>][] = [
  ['', {}],
  ...Object.entries(JSON.parse(process.env.LARKPAGE_BENCH_RENDERERS ?? '{}') as Record<string, Record<string, string>>),
];
const KEYS = 200;
const PARAGRAPH_RUNS = 1;
const PAGE_SCRIPT = join(import.meta.dirname, 'large-window.js');
const PARAGRAPH = 'word '.repeat(1_000_000);
/** How long after its main screen a start is followed for the CPU it still uses. */
const SETTLED_MS = 8000;

useDisplay();

/** CPU in ns of the running threads of the tree's processes, the web processes only when asked. */
function cpuNs(pids: number[], webOnly: boolean): number {
  return threadsCpuNs(webOnly ? pids.filter((p) => read(`/proc/${p}/comm`).trim() === 'WebKitWebProces') : pids);
}

const loads: number[] = [];
const bench = (home: string, name: string) => join(home, APP, 'bench', name);

async function launch(home: string, job: object, env: Record<string, string> = {}): Promise<Run> {
  loads.push(Number(read('/proc/loadavg').split(' ')[0]) / cpus().length);
  rmSync(join(home, APP, 'bench'), { recursive: true, force: true });
  mkdirSync(join(home, APP, 'bench'), { recursive: true });
  writeFileSync(bench(home, 'job.json'), JSON.stringify(job));
  return launchProgram(home, programEnv(home, env), PAGE_SCRIPT);
}

/** Waits for a JSON file the page writes; a page that failed says so in it. */
async function result<T>(run: Run, name: string, ms = 180_000): Promise<T> {
  const file = bench(run.home, name);
  for (let waited = 0; !read(file); waited += 50) {
    if (waited > ms) throw new Error(`the page did not write ${name}`);
    await sleep(50);
  }
  const value = JSON.parse(read(file));
  if (value.error) throw new Error(value.error);
  return value as T;
}

/** The samples of the last `quietFrom`, for LARKPAGE_BENCH_CPU. */
let lastSamples: { at: number; ns: number }[] = [];

/** Wall-clock ms where the tree (or its web process) starts a second with under 10 ms of CPU, sampling every 50 ms. */
async function quietFrom(run: Run, webOnly: boolean, ms = 180_000): Promise<number> {
  const samples: { at: number; ns: number }[] = [];
  lastSamples = samples;
  for (const deadline = Date.now() + ms; Date.now() < deadline; await sleep(50)) {
    samples.push({ at: Date.now(), ns: cpuNs(tree(run.host), webOnly) });
    const last = samples[samples.length - 1];
    const i = samples.findIndex((s) => last.at - s.at < 1000) - 1;
    if (i >= 0 && last.ns - samples[i].ns < 10e6) return samples[i].at;
  }
  throw new Error('the program never became quiet');
}

/** Starts the program on its home with the job, to the main screen and then quiet. */
async function started(home: string, job: object, env: Record<string, string> = {}) {
  const run = await launch(home, job, env);
  const start = await result<{ main_screen_epoch_ms: number; ready_epoch_ms: number; title: string }>(
    run,
    'start.json',
  );
  const quiet = await quietFrom(run, false);
  return { run, start, quiet };
}

/** Hands the page its go, and gives the job's result with the end of the web process's busy period. */
async function job<T extends { click_epoch_ms: number }>(
  run: Run,
  perfFile?: string,
): Promise<T & { busy_end_epoch_ms: number }> {
  const web = tree(run.host).filter((p) => read(`/proc/${p}/comm`).trim() === 'WebKitWebProces');
  const perf = perfFile
    ? spawn('perf', ['record', '-g', '-o', perfFile, '-p', web.join(',')], { stdio: 'ignore' })
    : null;
  if (perf) await sleep(300);
  writeFileSync(bench(run.home, 'go'), '');
  const busyEnd = quietFrom(run, true);
  const value = await result<T>(run, 'result.json');
  const end = await busyEnd;
  if (perf) {
    perf.kill('SIGINT');
    await new Promise((r) => perf.once('exit', r));
  }
  return { ...value, busy_end_epoch_ms: end };
}

/** Hands the page its go and gives the job's result, without waiting for the web process to settle. */
async function go<T>(run: Run): Promise<T> {
  writeFileSync(bench(run.home, 'go'), '');
  return result<T>(run, 'result.json');
}

interface Typed {
  p50: number;
  p95: number;
  p99: number;
  max: number;
  start95: number;
  interval: number;
}

/** Real key events into the page of a job that aims: a click gives the window the keyboard, the page puts the caret. */
async function typeInto(run: Run, sections: number): Promise<Typed> {
  const win = xdotool(run, 'search', '--onlyvisible', '--name', '^Larkpage$').split('\n')[0];
  xdotool(run, 'mousemove', '--window', win, '660', '500', 'click', '1');
  const aimed = await result<{ of: number }>(run, 'aimed.json', 30_000);
  if (aimed.of !== sections) throw new Error(`the page showed ${aimed.of} sections, not ${sections}`);
  await quietFrom(run, true, 5000).catch(() => undefined);
  // xdotool spreads its delay over each key's press and release: 120 gives a keydown every 60 ms.
  const text = 'the salt road ran along the causeway to the village and back '.repeat(4).slice(0, KEYS);
  xdotool(run, 'type', '--delay', '120', text);
  const keys = await eventTimes(run, 'keys', await result<PageEvents>(run, 'typing.json', 30_000));
  return {
    p50: percentile(keys.latencies, 50),
    p95: percentile(keys.latencies, 95),
    p99: percentile(keys.latencies, 99),
    max: Math.max(...keys.latencies),
    start95: percentile(keys.framed, 95),
    interval: median(keys.at.slice(1).map((d, i) => d - keys.at[i])),
  };
}

/** A one-folder project: its folder's title and its documents in order. */
function oneFolder(seed: number, documents: number, words: number) {
  const project = generateProject(seed, { documents, folders: 1, words, snapshotDocuments: 0, snapshotsEach: 0 });
  const nodes = project.meta.nodes;
  const folder = Object.keys(nodes).find((id) => nodes[id].type === 'folder')!;
  return { project, title: nodes[folder].title, docs: nodes[folder].children };
}

/**
 * A copy of a home for one run: the program reopens what it last showed, so a run in the home of
 * the one before would find its folder already open. Sockets left by the last run stay behind.
 */
function copyHome(from: string): string {
  const home = freshHome();
  cpSync(from, home, { recursive: true, filter: (src) => !lstatSync(src).isSocket() });
  return home;
}

/** A home holding the project, started once so that later starts find the engine's caches. */
async function homeWith(project: Project): Promise<string> {
  const home = freshHome();
  writeProject(join(home, APP), project);
  const { run } = await started(home, { kind: 'none' });
  await closeProgram(run, 20_000);
  return home;
}

test(
  'the Write view of a folder of 340 scenes: first screen, busy period, typing in a section in the middle',
  async () => {
    const { project, title } = oneFolder(5, 340, 101_000);
    const warmed = await homeWith(project);
    const perfDir = process.env.LARKPAGE_BENCH_PERF;
    const of = CASES.map(() => ({ shown: [] as number[], busy: [] as number[], typed: [] as Typed[] }));
    const bareBusy: number[] = [];
    const bare: Typed[] = [];
    for (let r = 0; r < RUNS; r++) {
      const home = copyHome(warmed);
      for (const [c, [name, env]] of CASES.entries()) {
        // Each case opens the folder from the same state: the copy made before the first.
        const caseHome = c === 0 ? home : copyHome(warmed);
        const trace = !!process.env.LARKPAGE_BENCH_FRAMES;
        const { run } = await started(caseHome, { kind: 'folder', folder: title, aim: TYPING, trace }, env);
        const perfFile = perfDir && join(perfDir, `340-${name.replace(/\W+/g, '-') || 'chosen'}-${r}.data`);
        const opened = await job<{ click_epoch_ms: number; first_screen_epoch_ms: number }>(run, perfFile);
        of[c].shown.push(opened.first_screen_epoch_ms - opened.click_epoch_ms);
        of[c].busy.push(opened.busy_end_epoch_ms - opened.click_epoch_ms);
        // LARKPAGE_BENCH_CPU=1: the web process's CPU (ms) in each sample step from the click on.
        if (process.env.LARKPAGE_BENCH_CPU)
          console.log(
            `cpu ${name || 'chosen'} ${r}: ` +
              lastSamples
                .slice(1)
                .map(
                  (s, i) =>
                    `${Math.round(s.at - opened.click_epoch_ms)}:${Math.round((s.ns - lastSamples[i].ns) / 1e6)}`,
                )
                .join(' '),
          );
        if (trace) console.log(`frames ${name || 'chosen'} ${r}: ${JSON.stringify(await result(run, 'frames.json'))}`);
        if (TYPING) of[c].typed.push(await typeInto(run, 340));
        await closeProgram(run, 20_000);
        if (c > 0) removeHome(caseHome);
      }
      // The engine's floor beside it: as many words in 340 bare editable sections.
      const floor = await started(home, { kind: 'bare', sections: 340, aim: TYPING });
      const laid = await job<{ click_epoch_ms: number; first_screen_epoch_ms: number }>(floor.run);
      bareBusy.push(laid.busy_end_epoch_ms - laid.click_epoch_ms);
      if (TYPING) bare.push(await typeInto(floor.run, 340));
      await closeProgram(floor.run, 20_000);
      removeHome(home);
    }
    for (const [c, [name]] of CASES.entries()) {
      const label = `340 scenes${name ? `, ${name}` : ''} (median of ${RUNS})`;
      figure(`${label}: click to first screen`, median(of[c].shown), 400, 'ms', `runs ${of[c].shown.join(', ')}`);
      figure(
        `${label}: click to the end of the busy period`,
        median(of[c].busy),
        1000,
        'ms',
        `runs ${of[c].busy.join(', ')}`,
      );
    }
    figure(
      `floor: 340 bare editable sections (median of ${RUNS}): to the end of the busy period`,
      median(bareBusy),
      null,
      'ms',
      `runs ${bareBusy.join(', ')}`,
    );
    if (!TYPING) return;
    for (const [name, m, budgeted] of [
      ...CASES.map(
        ([name], c) => [`typing in the middle of 340 scenes${name ? `, ${name}` : ''}`, of[c].typed, c === 0] as const,
      ),
      ['floor: typing in the middle of 340 bare editable sections', bare, false] as const,
    ]) {
      const keys = `${name} (${KEYS} keys, median of ${RUNS})`;
      figure(`${keys}, p50`, median(m.map((x) => x.p50)), null);
      figure(`${keys}, p95`, median(m.map((x) => x.p95)), budgeted ? 16 : null);
      figure(`${keys}, p99`, median(m.map((x) => x.p99)), budgeted ? 33 : null);
      figure(`${keys}, max`, median(m.map((x) => x.max)), null);
      figure(`${keys}, keydown to the frame's start, p95`, median(m.map((x) => x.start95)), null);
      figure(`${keys}, keydown interval`, median(m.map((x) => x.interval)), null);
    }
  },
  15 * 60_000,
);

test(
  'a backup of 10,000 documents imported, then loaded again at the next start, beside the bridge alone',
  async () => {
    const project = generateProject(3, {
      documents: 10_000,
      folders: 200,
      words: 1_000_000,
      snapshotDocuments: 0,
      snapshotsEach: 0,
    });
    const home = await homeWith(
      generateProject(2, { documents: 3, folders: 1, words: 300, snapshotDocuments: 0, snapshotsEach: 0 }),
    );
    writeBackup(join(home, APP, 'backup.json'), project);
    writeFileSync(join(home, APP, 'floor.json'), JSON.stringify({ html: '<p>A line.</p>' }));
    const imported = await started(home, { kind: 'import', file: 'backup.json' });
    const i = await go<{ click_epoch_ms: number; saved_epoch_ms: number }>(imported.run);
    await closeProgram(imported.run, 20_000);
    // With no job the page asks the host nothing after its start, which would keep the tree from quiet.
    const run = await launch(home, { kind: 'none' });
    const start = await result<{ main_screen_epoch_ms: number; ready_epoch_ms: number; title: string }>(
      run,
      'start.json',
    );
    // Work that starts after the first quiet second (a fade) escapes the ready rule: the CPU shows it.
    const cpuAtMain = cpuNs(tree(run.host), false);
    const again = { run, start, quiet: await quietFrom(run, false) };
    await sleep(start.main_screen_epoch_ms + SETTLED_MS - Date.now());
    const settling = (cpuNs(tree(run.host), false) - cpuAtMain) / 1e6;
    await closeProgram(run, 20_000);
    if (!again.start.title.startsWith(project.meta.title))
      throw new Error(`opened "${again.start.title}" instead of the import`);
    // A load reads each document's text and snapshot list; an import writes each text and moves it in place.
    const bridge = await started(home, { kind: 'requests', reads: 20_000, count: 10_000, path: 'floor.json' });
    const floor = await go<{
      click_epoch_ms: number;
      read_epoch_ms: number;
      written_epoch_ms: number;
      moved_epoch_ms: number;
    }>(bridge.run);
    await closeProgram(bridge.run, 20_000);
    const reads = floor.read_epoch_ms - floor.click_epoch_ms;
    const writes = floor.written_epoch_ms - floor.read_epoch_ms;
    const moves = floor.moved_epoch_ms - floor.written_epoch_ms;
    // Budgets from the engine's floor in the same run: the bridge's requests alone, twice over for
    // the work between them; the start adds the second an empty start takes.
    const load = 2 * reads + 1000;
    figure(
      '10,000 documents: backup handed to the page to opened and saved',
      i.saved_epoch_ms - i.click_epoch_ms,
      Math.round(2 * (writes + moves)),
    );
    figure(
      '10,000 documents: next start to the project in place',
      again.start.ready_epoch_ms - again.run.startEpoch,
      Math.round(load),
    );
    figure(
      '10,000 documents: next start to main screen drawn',
      again.start.main_screen_epoch_ms - again.run.startEpoch,
      Math.round(load),
    );
    figure('10,000 documents: next start to ready', again.quiet - again.run.startEpoch, Math.round(load + 1000));
    figure(
      `10,000 documents: CPU of the process tree in the ${SETTLED_MS / 1000} s after the main screen`,
      settling,
      null,
    );
    figure('floor: 20,000 reads of a small file at once through the bridge', reads, null);
    figure('floor: 10,000 writes of a small file at once through the bridge', writes, null);
    figure('floor: 10,000 renames at once through the bridge', moves, null);
  },
  15 * 60_000,
);

test(
  'a single 5 MB paragraph opened, beside the same text in a bare editable element',
  async () => {
    const { project, docs } = oneFolder(7, 2, 100);
    project.contents[docs[1]] = `<p>${PARAGRAPH}</p>`;
    const shown: number[] = [];
    const busy: number[] = [];
    const bareShown: number[] = [];
    const bareBusy: number[] = [];
    for (let r = 0; r < PARAGRAPH_RUNS; r++) {
      // A new home each run: the program reopens the document it last showed.
      const home = await homeWith(project);
      const bare = await started(home, { kind: 'bare', length: PARAGRAPH.length });
      const b = await job<{ click_epoch_ms: number; first_screen_epoch_ms: number }>(bare.run);
      bareShown.push(b.first_screen_epoch_ms - b.click_epoch_ms);
      bareBusy.push(b.busy_end_epoch_ms - b.click_epoch_ms);
      await closeProgram(bare.run, 20_000);
      const opened = await started(home, { kind: 'document', title: 'Scene 2', length: 4_000_000 });
      const d = await job<{ click_epoch_ms: number; first_screen_epoch_ms: number }>(opened.run);
      shown.push(d.first_screen_epoch_ms - d.click_epoch_ms);
      busy.push(d.busy_end_epoch_ms - d.click_epoch_ms);
      await closeProgram(opened.run, 20_000);
      removeHome(home);
    }
    // Budgets from the engine's floor in the same runs: half as much again as the bare element.
    const label = `5 MB paragraph (median of ${PARAGRAPH_RUNS})`;
    figure(`${label}: click to its editor drawn`, median(shown), Math.round(1.5 * median(bareShown)));
    figure(`${label}: click to the end of the busy period`, median(busy), Math.round(1.5 * median(bareBusy)));
    figure(`floor: ${label} in a bare editable element, drawn`, median(bareShown), null);
    figure(`floor: ${label} in a bare editable element, busy`, median(bareBusy), null);
  },
  15 * 60_000,
);

test('machine load while the large inputs were measured', () => {
  // Other work on the machine shows in every figure above: the 1-minute load average per core at each start.
  figure('large inputs: load average per core at the starts, median', median(loads), null, '');
  figure('large inputs: load average per core at the starts, max', Math.max(...loads), null, '');
});
