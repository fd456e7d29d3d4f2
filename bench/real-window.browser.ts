// The real program under Xvfb, whole process tree (host, web and network processes and their
// sandbox helpers): start-up, memory and typing for the renderer the host chooses and, beside it
// in the same run, for GTK's and WebKit's defaults.
//
// Run alone: LARKPAGE_BUILD=$PWD/build npx vitest run --config bench/vitest.config.ts bench/real-window.browser.ts
// (LARKPAGE_BENCH_ONLY=start: start-up and memory only, no typing; `-t typing`: typing alone).
// For finding where the time goes: LARKPAGE_BENCH_CASES (a regex over the renderers' and floors'
// names) runs only those; LARKPAGE_BENCH_THREADS=1 prints each thread's CPU per key;
// LARKPAGE_BENCH_READY_TRACE=1 prints each start's CPU per sample from the main screen to ready;
// LARKPAGE_BENCH_TYPING_RUNS=N sets the typing runs per case; LARKPAGE_BENCH_KEYS=DIR keeps each
// run's per-key record beside the text typed;
// LARKPAGE_BENCH_PERF=DIR records `perf record -g` while the keys are typed; a renderer in
// LARKPAGE_BENCH_RENDERERS may name another build's window_bench in LARKPAGE_BENCH_PROGRAM, so
// that two builds are measured in turn in one run (typing and scrolling need one that prints its
// key presses and wheel steps: build it from this bench's window_bench.cpp).
//
// Ready is the CPU-quiet rule: the main screen has drawn its first frame and the whole tree then
// uses less than 10 ms of CPU in the next second.
import { test } from 'vitest';
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { join } from 'node:path';
import { writeProject } from '../tests/e2e/harness';
import { generateProject } from '../ui/project/generate';
import { figure, median, percentile } from './figures';
import {
  APP,
  closeProgram,
  distinctPages,
  engineFloor,
  freshHome,
  launchProgram,
  memory,
  programEnv,
  removeHome,
  read,
  ROLES,
  sleep,
  threads,
  threadsCpuNs,
  tree,
  useDisplay,
  xdotool,
  eventTimes,
  type PageEvents,
  type Run,
} from './real-program';

const RUNS = 5;
const AFTER_READY_MS = 5000;
// Idle memory is read this long after ready: the host keeps the memory of its frames for 1.5 s after
// the last one (src/gtk/webview_setup.cpp), which can fall just after the quiet second.
const IDLE_AFTER_READY_MS = 1000;
const TYPING_RUNS = Number(process.env.LARKPAGE_BENCH_TYPING_RUNS || 3);
const KEYS = 200;
const PAGE_SCRIPT = join(import.meta.dirname, 'real-window.js');
const TICK_MS = 1000 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

interface Renderer {
  name: string;
  env: Record<string, string>;
}
const RENDERERS: Renderer[] = [
  { name: 'chosen renderer', env: {} },
  // A rendering variable of the user's own, which the host leaves alone; 0 keeps Skia on the GPU.
  { name: 'defaults', env: { WEBKIT_SKIA_ENABLE_CPU_RENDERING: '0' } },
];

// More candidates to set beside them, for re-measuring the choice:
// LARKPAGE_BENCH_RENDERERS='{"cairo host": {"GSK_RENDERER": "cairo", "WEBKIT_SKIA_ENABLE_CPU_RENDERING": "1"}}'
for (const [name, env] of Object.entries(
  JSON.parse(process.env.LARKPAGE_BENCH_RENDERERS ?? '{}') as Record<string, Record<string, string>>,
)) {
  RENDERERS.push({ name, env });
}

// LARKPAGE_BENCH_CASES=REGEX: only the renderers and floors whose names match, for a quicker A/B.
const ONLY = new RegExp(process.env.LARKPAGE_BENCH_CASES ?? '');
RENDERERS.splice(0, RENDERERS.length, ...RENDERERS.filter((r) => ONLY.test(r.name)));

useDisplay();

/** CPU of the tree: running threads to the nanosecond (for the quiet rule), and whole processes by ticks. */
function cpu(pids: number[]): { liveNs: number; totalMs: number } {
  let ticks = 0;
  for (const p of pids) {
    const stat = read(`/proc/${p}/stat`);
    if (!stat) continue;
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    ticks += Number(fields[11]) + Number(fields[12]);
  }
  return { liveNs: threadsCpuNs(pids), totalMs: ticks * TICK_MS };
}

/** CPU in ns of each thread of the tree, keyed by role, thread name and id. */
function threadNs(pids: number[]): Map<string, number> {
  return new Map(threads(pids).map((t) => [`${ROLES[t.process] ?? 'helpers'}/${t.name}/${t.tid}`, t.ns]));
}

/** Memory per role and, beside it, the tree's distinct pages. */
function idleMemory(pids: number[]) {
  return { ...memory(pids), distinct: distinctPages(pids) ?? NaN };
}

const loads: number[] = [];

async function launch(home: string, renderer: Renderer, extra: Record<string, string> = {}): Promise<Run> {
  loads.push(Number(read('/proc/loadavg').split(' ')[0]) / cpus().length);
  for (const f of ['start.json', 'typing.json', 'scroll.json']) rmSync(join(home, APP, 'bench', f), { force: true });
  return launchProgram(home, programEnv(home, { ...extra, ...renderer.env }), PAGE_SCRIPT);
}

interface Start {
  /** From process start: the page's DOMContentLoaded, its start of opening the project, the project in place. */
  dclMs: number;
  openMs: number;
  projectMs: number;
  mainScreenMs: number;
  /** The window's first paint after the main screen's frame ended in the page: it on the screen. */
  onScreenMs: number;
  readyMs: number;
  cpuMs: number;
  title: string;
}

/** Samples the tree until the main screen is drawn and the tree is then quiet for a second. */
async function untilReady(run: Run): Promise<Start> {
  const startFile = join(run.home, APP, 'bench', 'start.json');
  const samples: { at: number; liveNs: number; totalMs: number; threads?: Map<string, number> }[] = [];
  const trace = Boolean(process.env.LARKPAGE_BENCH_READY_TRACE);
  let shown:
    | (Record<'main_screen_epoch_ms' | 'dcl_epoch_ms' | 'open_epoch_ms' | 'ready_epoch_ms', number> & { title: string })
    | null = null;
  let first = -1;
  let shownAt = -1;
  for (const deadline = Date.now() + 90_000; Date.now() < deadline; await sleep(50)) {
    const pids = tree(run.host);
    samples.push({ at: Date.now(), ...cpu(pids), threads: trace ? threadNs(pids) : undefined });
    if (!shown && read(startFile)) {
      shown = JSON.parse(read(startFile));
      first = shownAt = samples.length - 1;
    }
    if (!shown) continue;
    const last = samples[samples.length - 1];
    for (let i = first; i < samples.length && last.at - samples[i].at >= 1000; i++) {
      const j = samples.findIndex((s, k) => k > i && s.at - samples[i].at >= 1000);
      if (samples[j].liveNs - samples[i].liveNs < 10e6) {
        // LARKPAGE_BENCH_READY_TRACE=1: the tree's CPU per sample from the main screen to ready,
        // and beside it the threads that spent at least half a millisecond of it (read just after
        // the total, so a thread's share can fall in the sample after).
        if (trace)
          console.log(
            `ready at ${samples[i].at - run.startEpoch} ms; ms from start: CPU ms since the sample before\n` +
              samples
                .slice(shownAt, j + 1)
                .map((s, k) => {
                  const before = samples[shownAt + k - 1];
                  const busy = [...(s.threads ?? [])]
                    .map(([name, ns]) => [name, (ns - (before.threads?.get(name) ?? ns)) / 1e6] as const)
                    .filter(([, ms]) => ms >= 0.5)
                    .map(([name, ms]) => `${name} ${ms.toFixed(1)}`);
                  const spent = ((s.liveNs - before.liveNs) / 1e6).toFixed(1);
                  return `${s.at - run.startEpoch}: ${spent}` + (busy.length ? ` (${busy.join(', ')})` : '');
                })
                .join(', '),
          );
        return {
          dclMs: shown.dcl_epoch_ms - run.startEpoch,
          openMs: shown.open_epoch_ms - run.startEpoch,
          projectMs: shown.ready_epoch_ms - run.startEpoch,
          mainScreenMs: shown.main_screen_epoch_ms - run.startEpoch,
          onScreenMs: (run.paints.find((p) => p >= shown!.main_screen_epoch_ms) ?? NaN) - run.startEpoch,
          readyMs: samples[i].at - run.startEpoch,
          cpuMs: samples[i].totalMs,
          title: shown.title,
        };
      }
      first = i + 1;
    }
  }
  throw new Error('the program never became ready');
}

const ms = (xs: number[]) => median(xs);

// The engine's floor for start-up and idle memory beside them.
const START_FLOORS: Renderer[] = [engineFloor()].filter((c) => ONLY.test(c.name));

// Each start of a home adds one entry to Mesa's shader cache until the cache settles, after
// eight starts: llvmpipe compiles again a variant it has compiled before (the same code under a
// new key, which depends on whether the variant before it was found in the cache). That is 60–130
// ms on the web process's compositor thread just before the main screen, which then comes 30–60
// ms later. A writer's later starts are settled ones: the later-start budgets are read there, in a
// home whose shader cache comes from one started until it stopped growing; the home's second
// start is printed beside them.
const SHADER_CACHE = join('cache', 'mesa_shader_cache');

function shaderEntries(home: string): number {
  const dir = join(home, SHADER_CACHE);
  if (!existsSync(dir)) return 0;
  return readdirSync(dir, { recursive: true, withFileTypes: true }).filter((e) => e.isFile() && e.name !== 'index')
    .length;
}

/** A home started until two starts in a row add nothing to its shader cache. */
async function settledHome(renderer: Renderer): Promise<string> {
  const home = freshHome();
  for (let last = -1, same = 0, i = 0; same < 2 && i < 16; i++) {
    const run = await launch(home, renderer);
    await untilReady(run);
    await closeProgram(run, 10_000);
    const entries = shaderEntries(home);
    same = entries === last ? same + 1 : 0;
    last = entries;
  }
  return home;
}

test(
  'start-up and memory with the sample: first start with a fresh home, later starts with its caches kept',
  async () => {
    const first = new Map<string, Start[]>();
    const second = new Map<string, Start[]>();
    const later = new Map<string, Start[]>();
    const idle = new Map<string, ReturnType<typeof idleMemory>[]>();
    const afterReady = new Map<string, number[]>();
    // Shader-cache entries each second and later start added: what the settled cache spared.
    const compiled = new Map<Map<string, Start[]>, Map<string, number[]>>([
      [second, new Map()],
      [later, new Map()],
    ]);
    const cases = [...RENDERERS, ...START_FLOORS];
    const settled = new Map<string, string>();
    for (const renderer of cases) settled.set(renderer.name, await settledHome(renderer));
    for (let r = 0; r < RUNS; r++) {
      for (const renderer of cases) {
        const home = freshHome();
        for (const kind of [first, second, later]) {
          if (kind === later) {
            rmSync(join(home, SHADER_CACHE), { recursive: true, force: true });
            cpSync(join(settled.get(renderer.name)!, SHADER_CACHE), join(home, SHADER_CACHE), { recursive: true });
          }
          const entries = shaderEntries(home);
          // The window's paints too (only here, not while keys are timed): when the main screen reached the screen.
          const run = await launch(home, renderer, { LARKPAGE_BENCH_PAINTS: '1' });
          const start = await untilReady(run);
          kind.set(renderer.name, [...(kind.get(renderer.name) ?? []), start]);
          if (kind === later) {
            // Work that starts after the quiet second (a fade, a timer) shows here.
            const before = cpu(tree(run.host)).liveNs;
            await sleep(IDLE_AFTER_READY_MS);
            idle.set(renderer.name, [...(idle.get(renderer.name) ?? []), idleMemory(tree(run.host))]);
            await sleep(AFTER_READY_MS - IDLE_AFTER_READY_MS);
            const spent = (cpu(tree(run.host)).liveNs - before) / 1e6;
            afterReady.set(renderer.name, [...(afterReady.get(renderer.name) ?? []), spent]);
          }
          await closeProgram(run, 10_000);
          const counts = compiled.get(kind);
          if (counts) counts.set(renderer.name, [...(counts.get(renderer.name) ?? []), shaderEntries(home) - entries]);
        }
        removeHome(home);
      }
    }
    for (const home of settled.values()) removeHome(home);
    for (const { name } of cases) {
      const budget = (b: number) => (name === RENDERERS[0]?.name ? b : null);
      const f = first.get(name)!;
      const l = later.get(name)!;
      const sec = second.get(name)!;
      figure(`first start to main screen drawn, ${name}`, ms(f.map((s) => s.mainScreenMs)), budget(1200));
      figure(`first start to main screen in the window, ${name}`, ms(f.map((s) => s.onScreenMs)), null);
      figure(`first start to ready, ${name}`, ms(f.map((s) => s.readyMs)), budget(1500));
      figure(`first start CPU to ready, ${name}`, ms(f.map((s) => s.cpuMs)), budget(2000));
      // Where the later start's time goes before the main screen.
      figure(`later start to DOMContentLoaded, ${name}`, ms(l.map((s) => s.dclMs)), null);
      if (!name.startsWith('floor')) {
        figure(`later start to opening the project, ${name}`, ms(l.map((s) => s.openMs)), null);
        figure(`later start to the project in place, ${name}`, ms(l.map((s) => s.projectMs)), null);
      }
      figure(`later start to main screen drawn, ${name}`, ms(l.map((s) => s.mainScreenMs)), budget(800));
      figure(`later start to main screen in the window, ${name}`, ms(l.map((s) => s.onScreenMs)), null);
      figure(`later start to ready, ${name}`, ms(l.map((s) => s.readyMs)), budget(1000));
      figure(`second start to main screen drawn, ${name}`, ms(sec.map((s) => s.mainScreenMs)), null);
      figure(`second start to ready, ${name}`, ms(sec.map((s) => s.readyMs)), null);
      figure(`shaders compiled, second start, ${name}`, ms(compiled.get(second)!.get(name)!), null, 'entries');
      figure(`shaders compiled, later start, ${name}`, ms(compiled.get(later)!.get(name)!), null, 'entries');
      figure(`later start CPU to ready, ${name}`, ms(l.map((s) => s.cpuMs)), null);
      figure(`later start CPU in the ${AFTER_READY_MS / 1000} s after ready, ${name}`, ms(afterReady.get(name)!), null);
      const m = idle.get(name)!;
      for (const role of ['host', 'web', 'network'] as const) {
        figure(`idle with the sample, ${role} RSS, ${name}`, ms(m.map((x) => x[role].rss)), null, 'MB');
        figure(`idle with the sample, ${role} PSS, ${name}`, ms(m.map((x) => x[role].pss)), null, 'MB');
      }
      figure(
        `idle with the sample, PSS summed, ${name}`,
        ms(m.map((x) => x.host.pss + x.web.pss + x.network.pss)),
        null,
        'MB',
      );
      figure(`idle with the sample, distinct pages of the tree, ${name}`, ms(m.map((x) => x.distinct)), null, 'MB');
    }
  },
  20 * 60_000,
);

test(
  'memory once idle with the 1,000-document project',
  async () => {
    const project = generateProject(1);
    const homes = new Map(RENDERERS.map((r) => [r, freshHome()]));
    const all = new Map<Renderer, ReturnType<typeof idleMemory>[]>(RENDERERS.map((r) => [r, []]));
    for (const home of homes.values()) writeProject(join(home, APP), project);
    // The first start fills the caches; memory is taken on the starts after it. The renderers
    // take turns, so that the same minutes of the machine fall on each.
    for (let r = 0; r < 3; r++) {
      for (const renderer of RENDERERS) {
        const run = await launch(homes.get(renderer)!, renderer);
        const { title } = await untilReady(run);
        if (!title.startsWith(project.meta.title)) throw new Error(`opened "${title}" instead of the large project`);
        if (r > 0) {
          await sleep(IDLE_AFTER_READY_MS);
          all.get(renderer)!.push(idleMemory(tree(run.host)));
        }
        await closeProgram(run, 10_000);
      }
    }
    for (const home of homes.values()) removeHome(home);
    for (const renderer of RENDERERS) {
      const samples = all.get(renderer)!;
      const budget = (b: number) => (renderer === RENDERERS[0] ? b : null);
      for (const role of ['host', 'web', 'network'] as const) {
        figure(
          `idle with 1,000 documents, ${role} RSS, ${renderer.name}`,
          ms(samples.map((x) => x[role].rss)),
          null,
          'MB',
        );
        figure(
          `idle with 1,000 documents, ${role} PSS, ${renderer.name}`,
          ms(samples.map((x) => x[role].pss)),
          null,
          'MB',
        );
        figure(
          `idle with 1,000 documents, ${role} private dirty, ${renderer.name}`,
          ms(samples.map((x) => x[role].own)),
          null,
          'MB',
        );
      }
      const summed = samples.map((x) => x.host.pss + x.web.pss + x.network.pss);
      figure(`idle with 1,000 documents, PSS summed, ${renderer.name}`, ms(summed), budget(300), 'MB');
      figure(
        `idle with 1,000 documents, distinct pages of the tree, ${renderer.name}`,
        ms(samples.map((x) => x.distinct)),
        budget(300),
        'MB',
      );
    }
  },
  10 * 60_000,
);

// The engine's floor beside them, under the chosen renderer: the scene's text in a bare editable
// element, plainly styled and drawn by the page's rules.
const FLOORS: (Renderer & { floor: 'bare' | 'page' })[] = [
  { name: 'floor: bare editable element', env: {}, floor: 'bare' },
  { name: 'floor: bare editable element with the page style', env: {}, floor: 'page' },
];

/** CPU in ms per role and per thread name (role/name) of the tree, from the threads' run times. */
function threadCpu(pids: number[]): Map<string, number> {
  const out = new Map<string, number>();
  for (const t of threads(pids)) {
    const role = ROLES[t.process] ?? 'helpers';
    const name = `${role}/${t.name.replace(/\d+$/, '#')}`;
    out.set(role, (out.get(role) ?? 0) + t.ns / 1e6);
    out.set(name, (out.get(name) ?? 0) + t.ns / 1e6);
  }
  return out;
}

/** The one scene both the typing and the scrolling runs use. */
const longScene = () =>
  generateProject(1, { documents: 1, folders: 1, words: 23_000, snapshotDocuments: 0, snapshotsEach: 0 });

test.skipIf(process.env.LARKPAGE_BENCH_ONLY === 'start')(
  'typing into a 23,000-word scene: real key events every 60 ms, keydown to the end of the next frame',
  async () => {
    const scene = longScene();
    const text = 'the salt road ran along the causeway to the village and back '.repeat(4).slice(0, KEYS);
    const cases = [...RENDERERS, ...FLOORS.filter((c) => ONLY.test(c.name))];
    const runs = new Map<
      string,
      {
        p50: number;
        p95: number;
        p99: number;
        max: number;
        interval: number;
        delivered: number;
        handled: number;
        framed: number;
        cpu: Map<string, number>;
      }[]
    >();
    // LARKPAGE_BENCH_PERF=DIR: `perf record -g` on the host and web processes while the keys are typed.
    const perfDir = process.env.LARKPAGE_BENCH_PERF;
    // Runs of the renderers in turn, so that a busy moment of the machine does not fall on one only.
    for (let r = 0; r < TYPING_RUNS; r++) {
      for (const c of cases) {
        const home = freshHome();
        writeProject(join(home, APP), scene);
        mkdirSync(join(home, APP, 'bench'), { recursive: true });
        if ('floor' in c) writeFileSync(join(home, APP, 'bench', 'floor.json'), JSON.stringify({ kind: c.floor }));
        const run = await launch(home, c);
        await untilReady(run);
        // At 1320 × 860 the scene's first line is at (440, 221): the keys go into its first paragraph.
        const win = xdotool(run, 'search', '--onlyvisible', '--name', '^Larkpage$').split('\n')[0];
        xdotool(run, 'mousemove', '--window', win, '440', '221', 'click', '1');
        await sleep(500);
        const pids = tree(run.host);
        const before = threadCpu(pids);
        const perf = perfDir
          ? spawn(
              'perf',
              [
                'record',
                '-g',
                '-o',
                join(perfDir, `${c.name.replace(/\W+/g, '-')}-${r}.data`),
                '-p',
                pids.filter((p) => ROLES[read(`/proc/${p}/comm`).trim()] !== undefined).join(','),
              ],
              { stdio: 'ignore' },
            )
          : null;
        // xdotool spreads its delay over each key's press and release: 120 gives a keydown every
        // 60 ms (the page records the intervals).
        xdotool(run, 'type', '--delay', '120', text);
        const file = join(home, APP, 'bench', 'typing.json');
        for (let waited = 0; !read(file) && waited < 30_000; waited += 100) await sleep(100);
        const after = threadCpu(pids);
        if (perf) {
          perf.kill('SIGINT');
          await new Promise((r) => perf.once('exit', r));
        }
        await closeProgram(run, 10_000);
        if (!existsSync(file)) throw new Error(`typing: the page saw fewer than ${KEYS} keys`);
        const page = JSON.parse(read(file)) as PageEvents;
        const typed = await eventTimes(run, 'keys', page);
        const keys = typed.latencies;
        const cpu = new Map([...after].map(([k, v]) => [k, (v - (before.get(k) ?? 0)) / KEYS]));
        if (process.env.LARKPAGE_BENCH_KEYS)
          writeFileSync(
            join(process.env.LARKPAGE_BENCH_KEYS, `${c.name.replace(/\W+/g, '-')}-${r}.json`),
            JSON.stringify({ text, ...page, ...typed }),
          );
        runs.set(c.name, [
          ...(runs.get(c.name) ?? []),
          {
            p50: percentile(keys, 50),
            p95: percentile(keys, 95),
            p99: percentile(keys, 99),
            max: Math.max(...keys),
            interval: median(typed.at.slice(1).map((d, i) => d - typed.at[i])),
            delivered: percentile(typed.delivered, 50),
            handled: percentile(typed.handled, 50),
            framed: percentile(typed.framed, 50),
            cpu,
          },
        ]);
        removeHome(home);
      }
    }
    for (const { name } of cases) {
      const m = runs.get(name)!;
      const budget = (b: number) => (name === RENDERERS[0].name ? b : null);
      const label = `typing in 23,000 words (${KEYS} keys, median of ${TYPING_RUNS} runs)`;
      figure(`${label}, p50, ${name}`, ms(m.map((x) => x.p50)), null);
      figure(`${label}, p95, ${name}`, ms(m.map((x) => x.p95)), budget(16));
      figure(`${label}, p99, ${name}`, ms(m.map((x) => x.p99)), budget(33));
      figure(`${label}, max, ${name}`, ms(m.map((x) => x.max)), null);
      figure(`${label}, keydown interval, ${name}`, ms(m.map((x) => x.interval)), null);
      figure(`${label}, keydown to its listener, p50, ${name}`, ms(m.map((x) => x.delivered)), null);
      figure(`${label}, keydown to the end of its handlers, p50, ${name}`, ms(m.map((x) => x.handled)), null);
      figure(`${label}, keydown to the frame's start, p50, ${name}`, ms(m.map((x) => x.framed)), null);
      for (const role of ['host', 'web', 'network', 'helpers'])
        figure(`${label}, CPU per key, ${role}, ${name}`, ms(m.map((x) => x.cpu.get(role) ?? 0)), null);
      // LARKPAGE_BENCH_THREADS=1: where each role's CPU goes, by thread name (ms per key).
      if (process.env.LARKPAGE_BENCH_THREADS) {
        const threads = [...m[0].cpu.keys()].filter((k) => k.includes('/'));
        const per = threads.map((t) => [t, ms(m.map((x) => x.cpu.get(t) ?? 0))] as const).filter(([, v]) => v >= 0.2);
        for (const [t, v] of per.sort((a, b) => b[1] - a[1]))
          console.log(`threads\t${name}\t${t}\t${v.toFixed(2)} ms/key`);
      }
    }
  },
  20 * 60_000,
);

const WHEELS = 60;

test.skipIf(process.env.LARKPAGE_BENCH_ONLY === 'start')(
  "scrolling a 23,000-word scene: real wheel steps every 60 ms, the tree's CPU per step",
  async () => {
    const scene = longScene();
    const runs = new Map<string, { p50: number; p95: number; cpu: Map<string, number> }[]>();
    for (let r = 0; r < TYPING_RUNS; r++) {
      for (const c of RENDERERS) {
        const home = freshHome();
        writeProject(join(home, APP), scene);
        const run = await launch(home, c);
        await untilReady(run);
        const win = xdotool(run, 'search', '--onlyvisible', '--name', '^Larkpage$').split('\n')[0];
        // Over the scene's text, below its first line.
        xdotool(run, 'mousemove', '--window', win, '600', '500');
        await sleep(500);
        const pids = tree(run.host);
        const before = threadCpu(pids);
        // Button 5 is a step down of the wheel.
        xdotool(run, 'click', '--repeat', String(WHEELS), '--delay', '60', '5');
        const file = join(home, APP, 'bench', 'scroll.json');
        for (let waited = 0; !read(file) && waited < 30_000; waited += 100) await sleep(100);
        // The last steps' frames (and a smooth scroll's tail) end within the next second.
        await sleep(1000);
        const after = threadCpu(pids);
        await closeProgram(run, 10_000);
        if (!existsSync(file)) throw new Error(`scrolling: the page saw fewer than ${WHEELS} wheel steps`);
        const steps = (await eventTimes(run, 'wheel', JSON.parse(read(file)) as PageEvents)).latencies;
        const cpu = new Map([...after].map(([k, v]) => [k, (v - (before.get(k) ?? 0)) / WHEELS]));
        runs.set(c.name, [
          ...(runs.get(c.name) ?? []),
          { p50: percentile(steps, 50), p95: percentile(steps, 95), cpu },
        ]);
        removeHome(home);
      }
    }
    for (const { name } of RENDERERS) {
      const m = runs.get(name)!;
      const label = `scrolling 23,000 words (${WHEELS} wheel steps, median of ${TYPING_RUNS} runs)`;
      figure(`${label}, step to the end of the next frame, p50, ${name}`, ms(m.map((x) => x.p50)), null);
      figure(`${label}, step to the end of the next frame, p95, ${name}`, ms(m.map((x) => x.p95)), null);
      for (const role of ['host', 'web'])
        figure(`${label}, CPU per step, ${role}, ${name}`, ms(m.map((x) => x.cpu.get(role) ?? 0)), null);
    }
  },
  20 * 60_000,
);

test('machine load while the real window was measured', () => {
  // Other work on the machine shows in every figure above: the 1-minute load average per core at each start.
  figure('real window: load average per core at the starts, median', ms(loads), null, '');
  figure('real window: load average per core at the starts, max', Math.max(...loads), null, '');
});
