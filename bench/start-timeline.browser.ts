// Where a start's time goes in the real program, for finding what to move, not a figure: prints,
// from process start, the page's events, the window's paints, when each entry of Mesa's shader cache was written (the
// end of a shader's compile), and each thread's CPU per step. Runs only with
// LARKPAGE_BENCH_TIMELINE=1 (LARKPAGE_BENCH_TIMELINE_STEP=ms, 50 unless set;
// LARKPAGE_BENCH_TIMELINE_RUNS=N homes, each started fresh and then once more with its caches;
// LARKPAGE_BENCH_TIMELINE_ENV='{"NAME": "value"}' added to the program's environment, e.g.
// LARKPAGE_BENCH_PAGE naming another of the program's files to show in place of its page;
// LARKPAGE_BENCH_TIMELINE_CSS='rules' laid over the page's style sheets;
// LARKPAGE_BENCH_TIMELINE_AFTER=ms followed after the main screen, 1000 unless set, e.g. 2500 to
// see the way to ready; LARKPAGE_BENCH_TIMELINE_THREAD_MS=ms, the least CPU a thread shows with, 20).
import { afterAll, test } from 'vitest';
import { readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  APP,
  closeProgram,
  freshHome,
  launchProgram,
  programEnv,
  read,
  removeHome,
  sleep,
  threads,
  tree,
  useDisplay,
} from './real-program';

const PAGE_SCRIPT = join(tmpdir(), `larkpage-start-timeline-${process.pid}.js`);
writeFileSync(
  PAGE_SCRIPT,
  read(join(import.meta.dirname, 'start-timeline.js'))
    .replace('__TIMELINE_CSS__', JSON.stringify(process.env.LARKPAGE_BENCH_TIMELINE_CSS ?? ''))
    .replace('__TIMELINE_AFTER__', String(Number(process.env.LARKPAGE_BENCH_TIMELINE_AFTER || 1000))),
);
const STEP_MS = Number(process.env.LARKPAGE_BENCH_TIMELINE_STEP || 50);
const RUNS = Number(process.env.LARKPAGE_BENCH_TIMELINE_RUNS || 2);
const EXTRA_ENV = JSON.parse(process.env.LARKPAGE_BENCH_TIMELINE_ENV ?? '{}') as Record<string, string>;
// A thread with less CPU than this over the whole start is left out of the table.
const SHOWN_THREAD_MS = Number(process.env.LARKPAGE_BENCH_TIMELINE_THREAD_MS || 20);

useDisplay();
afterAll(() => rmSync(PAGE_SCRIPT, { force: true }));

/** CPU in ns of every thread of the tree, keyed by process, thread name and id. */
function threadCpu(pids: number[]): Map<string, number> {
  return new Map(threads(pids).map((t) => [`${t.process}/${t.name}/${t.tid}`, t.ns]));
}

/** The threads of one kind summed: llvmpipe's rasterisers together, each other name on its own. */
const group = (thread: string) => thread.replace(/\/\d+$/, '').replace(/llvmpipe-\d+/, 'llvmpipe-*');

/** Each file below a folder with its modification time (epoch ms), oldest first. */
function written(dir: string): { name: string; at: number }[] {
  const out: { name: string; at: number }[] = [];
  const walk = (d: string) => {
    let entries: string[] = [];
    try {
      entries = readdirSync(d);
    } catch {
      return;
    }
    for (const e of entries) {
      const path = join(d, e);
      const stat = statSync(path);
      if (stat.isDirectory()) walk(path);
      else out.push({ name: path.slice(dir.length + 1), at: stat.mtimeMs });
    }
  };
  walk(dir);
  return out.sort((a, b) => a.at - b.at);
}

test.skipIf(!process.env.LARKPAGE_BENCH_TIMELINE)(
  'start timeline: page events, shader compiles and CPU per thread',
  async () => {
    for (let r = 0; r < RUNS; r++) {
      const home = freshHome();
      for (const kind of ['first start', 'later start']) {
        const timeline = join(home, APP, 'bench', 'timeline.json');
        rmSync(timeline, { force: true });
        const run = await launchProgram(
          home,
          programEnv(home, { LARKPAGE_BENCH_PAINTS: '1', ...EXTRA_ENV }),
          PAGE_SCRIPT,
        );
        const samples: { at: number; cpu: Map<string, number> }[] = [];
        for (const deadline = Date.now() + 60_000; !read(timeline); await sleep(STEP_MS / 2)) {
          if (Date.now() > deadline) throw new Error('the page never wrote its timeline');
          samples.push({ at: Date.now(), cpu: threadCpu(tree(run.host)) });
        }
        const page = JSON.parse(read(timeline)) as { events: [string, number][]; frames: number[] };
        const from = (epoch: number) => Math.round(epoch - run.startEpoch);
        const lines = [`${kind}, home ${r + 1}, ms from process start (load ${read('/proc/loadavg').split(' ')[0]})`];
        lines.push('page: ' + page.events.map(([name, at]) => `${name} ${from(at)}`).join(', '));
        lines.push('animation frames: ' + page.frames.map(from).join(' '));
        lines.push('window paints: ' + run.paints.slice(0, 30).map(from).join(' '));
        const cache = written(join(home, 'cache', 'mesa_shader_cache'));
        lines.push(
          `shader cache entries written (${cache.length}): ` +
            cache.map((e) => `${from(e.at)} ${e.name.slice(0, 9)}`).join(', '),
        );

        // A thread's CPU in each step, from the last sample of the step before (0 before it began).
        const last = samples[samples.length - 1].cpu;
        const groups = [...new Set([...last.keys()].map(group))].filter(
          (g) => [...last].filter(([t]) => group(t) === g).reduce((sum, [, ns]) => sum + ns, 0) > SHOWN_THREAD_MS * 1e6,
        );
        lines.push(['ms', ...groups].join('\t'));
        let before = new Map<string, number>();
        for (let i = 0; i < samples.length;) {
          const stepEnd = samples[i].at + STEP_MS;
          while (i + 1 < samples.length && samples[i + 1].at <= stepEnd) i++;
          const { at, cpu } = samples[i++];
          const spent = groups.map((g) => {
            let ns = 0;
            for (const [t, v] of cpu) if (group(t) === g) ns += v - (before.get(t) ?? 0);
            return ns / 1e6;
          });
          before = cpu;
          if (spent.some((ms) => ms >= 1)) lines.push([from(at), ...spent.map((ms) => ms.toFixed(0))].join('\t'));
        }
        lines.push(
          'CPU to the end: ' +
            groups
              .map((g) => {
                const ns = [...last].filter(([t]) => group(t) === g).reduce((sum, [, v]) => sum + v, 0);
                return `${g} ${(ns / 1e6).toFixed(0)}`;
              })
              .join(', '),
        );
        console.log(lines.join('\n') + '\n');
        await closeProgram(run, 10_000);
      }
      removeHome(home);
    }
  },
  10 * 60_000,
);
