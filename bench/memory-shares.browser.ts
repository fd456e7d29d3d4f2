// Where the memory of the real program idle with the 1,000-document project goes: the same
// start-up with one part of what the page shows or holds taken away at a time, each beside the
// others in turn, with the engine's floor (the same host showing a line of text) beside them.
// The difference from the whole page is that part's share. Parts are taken from the drawing with
// the page's own style laid over it from the start (display: none, or visibility: hidden for the
// main view so the panes keep their places), and from memory with texts of a word or two each.
//
// The same project at 10 and 100 documents shows what grows with its size; the web process's
// memory is also split into anonymous pages (heaps, buffers) and the library pages it has touched.
//
// Opt-in, as it takes some minutes: LARKPAGE_BENCH_SHARES=1 LARKPAGE_BUILD=$PWD/build npx vitest
// run --config bench/vitest.config.ts bench/memory-shares.browser.ts; LARKPAGE_BENCH_CASES (a regex
// over the cases' names) runs only those, LARKPAGE_BENCH_RUNS=N sets the rounds (2).
import { test } from 'vitest';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { writeProject } from '../tests/e2e/harness';
import { generateProject, LARGE_PROJECT, type GenerateOptions } from '../ui/project/generate';
import type { Project } from '../ui/project/records';
import { firstTextIn } from '../ui/project/tree';
import { figure, median } from './figures';
import {
  APP,
  closeProgram,
  distinctPages,
  engineFloor,
  freshHome,
  launchProgram,
  memory,
  programEnv,
  read,
  removeHome,
  ROLES,
  sleep,
  tree,
  useDisplay,
} from './real-program';

const RUNS = Number(process.env.LARKPAGE_BENCH_RUNS || 2);
// Memory is read this long after the main screen's first frame, once the start-up's work is done.
const SETTLE_MS = 5000;

/** A page script that lays rules over the page's style before its first frame. */
const hide = (rules: string) =>
  `(() => { const put = () => { const s = document.createElement('style'); s.textContent = ${JSON.stringify(rules)}; document.documentElement.append(s); };` +
  ` if (document.documentElement) put(); else new MutationObserver((_, o) => { if (document.documentElement) { o.disconnect(); put(); } }).observe(document, { childList: true }); })();\n`;

const TINY_TEXTS: GenerateOptions = { ...LARGE_PROJECT, words: 2000 };
const BINDER = '.pane.binder';
const INSPECTOR = 'section.pane.inspector';
const MAIN = 'main.main';

interface Case {
  name: string;
  script?: string;
  project?: GenerateOptions;
  /** Changes the generated project before it is written. */
  edit?: (project: Project) => void;
  env?: Record<string, string>;
}

/** The web process's private dirty anonymous pages and the resident pages of its mapped files, in MB. */
function webSplit(pid: number): { anon: number; files: number } {
  let anon = 0;
  let files = 0;
  let named = false;
  for (const line of read(`/proc/${pid}/smaps`).split('\n')) {
    const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (head) named = head[1].startsWith('/');
    else if (named && line.startsWith('Rss:')) files += Number(line.split(/\s+/)[1]) / 1024;
    else if (!named && line.startsWith('Private_Dirty:')) anon += Number(line.split(/\s+/)[1]) / 1024;
  }
  return { anon, files };
}

const ONLY = new RegExp(process.env.LARKPAGE_BENCH_CASES ?? '');
const CASES: Case[] = [
  { name: 'the whole page' },
  { name: 'without the Binder', script: hide(`${BINDER} { display: none !important }`) },
  { name: 'without the Inspector', script: hide(`${INSPECTOR} { display: none !important }`) },
  { name: 'without the main view drawn', script: hide(`${MAIN} { visibility: hidden !important }`) },
  // The Binder's rows clipped to 1,500 px: what its 30,000 px of scrolled rows cost beyond that.
  {
    name: "with the Binder's rows 1,500 px tall",
    script: hide(`${BINDER} [role=tree] { height: 1500px !important; overflow: hidden !important }`),
  },
  {
    name: 'without the three panes drawn',
    script: hide(`${BINDER}, ${INSPECTOR} { display: none !important } ${MAIN} { visibility: hidden !important }`),
  },
  { name: 'nothing drawn', script: hide('body > * { display: none !important }') },
  { name: 'texts of two words', project: TINY_TEXTS },
  {
    name: 'texts of two words but the open one',
    edit: (p: Project) => {
      // The document the program opens first.
      const open = firstTextIn(p.meta, p.meta.draftId);
      for (const id of Object.keys(p.contents)) if (id !== open) p.contents[id] = '<p>Salt road.</p>';
    },
  },
  // What the three panes' scrolled layers cost: not scrollable, they are drawn in the page's layer.
  {
    name: 'the panes not scrollable',
    script: hide(`${BINDER} .scroll, ${INSPECTOR} .body, ${MAIN} .scroller { overflow: hidden !important }`),
  },
  {
    name: 'the project cut to 100 documents',
    project: { ...LARGE_PROJECT, documents: 100, folders: 6, words: 30_000, snapshotDocuments: 10 },
  },
  {
    name: 'the project cut to 10 documents',
    project: { ...LARGE_PROJECT, documents: 10, folders: 1, words: 3000, snapshotDocuments: 1 },
  },
  {
    name: 'texts of two words, nothing drawn',
    script: hide('body > * { display: none !important }'),
    project: TINY_TEXTS,
  },
  engineFloor(),
].filter((c) => ONLY.test(c.name));

useDisplay();

test.skipIf(!process.env.LARKPAGE_BENCH_SHARES)(
  'memory idle with 1,000 documents, by what the page shows and holds',
  async () => {
    const pageScript = read(join(import.meta.dirname, 'real-window.js'));
    const samples = new Map<string, { web: number; tree: number; distinct: number; anon: number; files: number }[]>();
    const loads: number[] = [];
    for (let r = 0; r < RUNS; r++) {
      for (const c of CASES) {
        const home = freshHome();
        const project = generateProject(1, c.project);
        c.edit?.(project);
        writeProject(join(home, APP), project);
        const script = join(home, 'case.js');
        writeFileSync(script, (c.script ?? '') + pageScript);
        // The first start fills the caches; memory is read on the second.
        for (let start = 0; start < 2; start++) {
          loads.push(Number(read('/proc/loadavg').split(' ')[0]));
          const run = await launchProgram(home, programEnv(home, c.env ?? {}), script);
          const shown = join(home, APP, 'bench', 'start.json');
          for (let waited = 0; !read(shown) && waited < 60_000; waited += 100) await sleep(100);
          await sleep(SETTLE_MS);
          if (start === 1) {
            const pids = tree(run.host);
            const m = memory(pids);
            const web = pids.find((p) => ROLES[read(`/proc/${p}/comm`).trim()] === 'web');
            samples.set(c.name, [
              ...(samples.get(c.name) ?? []),
              {
                web: m.web.own,
                tree: m.host.own + m.web.own + m.network.own,
                distinct: distinctPages(pids) ?? NaN,
                ...(web ? webSplit(web) : { anon: NaN, files: NaN }),
              },
            ]);
          }
          await closeProgram(run, 10_000);
        }
        removeHome(home);
      }
    }
    for (const { name } of CASES) {
      const m = samples.get(name)!;
      figure(`1,000 documents idle, ${name}: web private dirty`, median(m.map((x) => x.web)), null, 'MB');
      figure(`1,000 documents idle, ${name}: tree private dirty`, median(m.map((x) => x.tree)), null, 'MB');
      figure(`1,000 documents idle, ${name}: distinct pages`, median(m.map((x) => x.distinct)), null, 'MB');
      figure(`1,000 documents idle, ${name}: web anonymous private dirty`, median(m.map((x) => x.anon)), null, 'MB');
      figure(`1,000 documents idle, ${name}: web library and file pages`, median(m.map((x) => x.files)), null, 'MB');
    }
    figure('memory shares: load average at the starts, median', median(loads), null, '');
  },
  60 * 60_000,
);
