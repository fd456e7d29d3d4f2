// The writing surfaces in Chromium through the test host: typing latency in a long document,
// the save after the pause, and the Write view of a folder of 300 scenes.
//
// Run: LARKPAGE_BUILD=<build folder with the writing page> npx vitest bench --run bench/writing.bench.ts
// Prints one line per figure: "figure<TAB>name<TAB>value<TAB>budget<TAB>unit<TAB>verdict<TAB>(note)".
import { afterAll, beforeAll, bench, describe } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp, startHost, type TestHost } from '../tests/e2e/harness';
import { generateProject } from '../ui/project/generate';
import type { Project } from '../ui/project/records';

interface Figure {
  name: string;
  value: number;
  budget: number;
  unit: string;
  note: string;
}
// A bench may run more than once; the last run of each figure counts.
const figures = new Map<string, Figure>();
const record = (f: Figure) => figures.set(f.name, f);
const percentile = (xs: number[], p: number) => {
  const sorted = [...xs].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const median = (xs: number[]) => percentile(xs, 50);

/** Every figure of this file with its budget. */
const EXPECTED: [string, number][] = [
  ['typed character to next frame, p95 (20,000 words)', 16],
  ['typed character to next frame, p99 (20,000 words)', 33],
  ['save after the pause: serialise and count', 8],
  ['Write view of 300 scenes: first screen', 400],
  ['scrolling 300 scenes end to end: longest task', 50],
  ['typed character to next frame, p95 (Write view)', 16],
  ['typed character to next frame, p99 (Write view)', 33],
  ['typed character to next frame, p95, bare editable page', Infinity],
];

let browser: Browser;
let host: TestHost;

beforeAll(async () => {
  [browser, host] = await Promise.all([launchBrowser(), startHost()]);
});
afterAll(async () => {
  const lines = ['', 'writing figures:'];
  // A figure whose bench failed is printed without a value, so it counts as not measured.
  for (const [name, budget] of EXPECTED) if (!figures.has(name)) record({ name, value: NaN, budget, unit: 'ms', note: 'not measured' });
  for (const f of figures.values()) {
    const measured = Number.isFinite(f.value);
    const verdict = measured && f.value <= f.budget ? 'holds' : 'MISSES';
    const budget = Number.isFinite(f.budget) ? f.budget : '-';
    lines.push(`figure\t${f.name}\t${measured ? f.value.toFixed(2) : '-'}\t${budget}\t${f.unit}\t${verdict}\t(${f.note})`);
  }
  console.log(lines.join('\n'));
  await browser?.close();
  await host?.stop();
});

/** A page of the writing surfaces on the given project, with the first text of `folder` (or the folder itself) selected. */
async function open(project: Project, select: string): Promise<Page> {
  const { page } = await openApp(browser, host, { viewport: { width: 1320, height: 860 }, path: '__pages/index.html' });
  await page.evaluate(async (p) => {
    await window.writing.ready;
    await window.writing.install(p as never);
  }, project as unknown);
  await page.evaluate((id) => window.writing.select(id), select);
  return page;
}

/** The folder and its documents, in order, of a generated one-folder project. */
function shape(project: Project): { folder: string; docs: string[] } {
  const nodes = project.meta.nodes;
  const folder = Object.keys(nodes).find((id) => nodes[id].type === 'folder')!;
  return { folder, docs: nodes[folder].children };
}

/**
 * Event timing of each typed key: from the key press to the next frame drawn after its handlers,
 * in the browser's 8 ms steps. The browser reports only keys of 16 ms or more; a key it did not
 * report counts as 8 ms.
 */
async function typingLatencies(page: Page, count: number): Promise<number[]> {
  await page.evaluate(() => {
    const w = window as unknown as { __keys: number[] };
    w.__keys = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (e.name === 'keydown') w.__keys.push(e.duration);
    }).observe({ type: 'event', durationThreshold: 16 } as PerformanceObserverInit);
  });
  const text = 'the quick brown fox jumps over the lazy dog ';
  for (let i = 0; i < count; i++) await page.keyboard.type(text[i % text.length], { delay: 0 });
  await page.waitForTimeout(300);
  const slow = await page.evaluate(() => (window as unknown as { __keys: number[] }).__keys);
  return [...slow, ...Array<number>(Math.max(0, count - slow.length)).fill(8)];
}

describe('writing', () => {
  bench(
    'a 20,000-word document: typing and saving',
    async () => {
      const project = generateProject(3, { documents: 1, folders: 1, words: 20000, snapshotDocuments: 0, snapshotsEach: 0 });
      const { docs } = shape(project);
      const page = await open(project, docs[0]);
      const text = page.locator('.ProseMirror');
      await text.waitFor();
      await text.click();
      await page.keyboard.press('Control+End');
      await page.waitForTimeout(300);
      const lat = await typingLatencies(page, 300);
      record({ name: 'typed character to next frame, p95 (20,000 words)', value: percentile(lat, 95), budget: 16, unit: 'ms', note: `${lat.length} keys` });
      record({ name: 'typed character to next frame, p99 (20,000 words)', value: percentile(lat, 99), budget: 33, unit: 'ms', note: `${lat.length} keys` });
      const saves: number[] = [];
      for (let i = 0; i < 20; i++) {
        await page.keyboard.type('x');
        saves.push(await page.evaluate(() => window.writing.timeSave()));
      }
      record({ name: 'save after the pause: serialise and count', value: median(saves), budget: 8, unit: 'ms', note: `median of ${saves.length}, max ${Math.max(...saves).toFixed(2)}` });
      await page.context().close();
    },
    { iterations: 1, time: 0, warmupIterations: 0 },
  );

  bench(
    'a bare editable page: this browser\'s floor',
    async () => {
      const { page, context } = await openApp(browser, host, { viewport: { width: 1320, height: 860 }, path: '__pages/index.html' });
      await page.setContent(`<div contenteditable style="width: 640px; margin: auto; font: 19px serif"><p>${'word '.repeat(330)}</p></div>`);
      await page.locator('[contenteditable]').click();
      await page.keyboard.press('End');
      const lat = await typingLatencies(page, 200);
      record({ name: 'typed character to next frame, p95, bare editable page', value: percentile(lat, 95), budget: Infinity, unit: 'ms', note: 'the floor: no program code' });
      await context.close();
    },
    { iterations: 1, time: 0, warmupIterations: 0 },
  );

  bench(
    'the Write view of 300 scenes',
    async () => {
      const project = generateProject(5, { documents: 300, folders: 1, words: 100000, snapshotDocuments: 0, snapshotsEach: 0 });
      const { folder, docs } = shape(project);
      const page = await open(project, docs[0]);
      await page.locator('.ProseMirror').waitFor();
      const firstScreen: number[] = [];
      for (let run = 0; run < 5; run++) {
        firstScreen.push(
          await page.evaluate(async (id) => {
            const t0 = performance.now();
            window.writing.select(id);
            await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
            return performance.now() - t0;
          }, folder),
        );
        await page.evaluate((id) => window.writing.select(id), docs[0]);
        await page.waitForTimeout(200);
      }
      record({ name: 'Write view of 300 scenes: first screen', value: median(firstScreen), budget: 400, unit: 'ms', note: `median of ${firstScreen.length}` });

      await page.evaluate((id) => window.writing.select(id), folder);
      await page.waitForTimeout(500);
      const longest = await page.evaluate(async () => {
        const tasks: number[] = [];
        const observer = new PerformanceObserver((list) => list.getEntries().forEach((e) => tasks.push(e.duration)));
        observer.observe({ type: 'longtask' });
        const scroller = document.querySelector<HTMLElement>('[data-scroll]')!;
        while (scroller.scrollTop + scroller.clientHeight < scroller.scrollHeight - 1) {
          scroller.scrollTop += 120;
          await new Promise((done) => requestAnimationFrame(done));
        }
        await new Promise((done) => setTimeout(done, 100));
        observer.disconnect();
        return Math.max(0, ...tasks);
      });
      record({ name: 'scrolling 300 scenes end to end: longest task', value: longest, budget: 50, unit: 'ms', note: 'longest task seen' });

      const middle = docs[150];
      const section = page.locator(`[data-section="${middle}"] .ProseMirror`);
      await section.scrollIntoViewIfNeeded();
      await section.click();
      await page.keyboard.press('End');
      await page.waitForTimeout(300);
      const lat = await typingLatencies(page, 200);
      record({ name: 'typed character to next frame, p95 (Write view)', value: percentile(lat, 95), budget: 16, unit: 'ms', note: `${lat.length} keys` });
      record({ name: 'typed character to next frame, p99 (Write view)', value: percentile(lat, 99), budget: 33, unit: 'ms', note: `${lat.length} keys` });
      await page.context().close();
    },
    { iterations: 1, time: 0, warmupIterations: 0 },
  );
});
