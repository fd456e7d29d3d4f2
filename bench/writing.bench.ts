// The writing surfaces in Chromium through the test host: typing latency in a long document,
// the save after the pause, a single 5 MB paragraph opened, and the Write view of a folder of 300 scenes.
//
// Run: LARKPAGE_BUILD=<build folder with the writing page> npx vitest bench --run bench/writing.bench.ts
// Prints one line per figure: "figure<TAB>name<TAB>value<TAB>budget<TAB>unit<TAB>verdict<TAB>(note)".
import { afterAll, beforeAll, bench, describe } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp, startHost, type TestHost } from '../tests/e2e/harness';
import { generateProject } from '../ui/project/generate';
import type { Project } from '../ui/project/records';
import { FigureTable, median, percentile } from './figures';

/** Every figure of this file with its budget (null: only measured). */
const figures = new FigureTable()
  .declare('typed character to next frame, p95 (20,000 words)', 16)
  .declare('typed character to next frame, p99 (20,000 words)', 33)
  .declare('save after the pause: serialise and count', 8)
  .declare('Write view of 300 scenes: first screen', 400)
  .declare('scrolling 300 scenes end to end: longest task', 50)
  .declare('typed character to next frame, p95 (Write view)', 16)
  .declare('typed character to next frame, p99 (Write view)', 33)
  .declare('save after the pause in the Write view of 300 scenes', 8)
  .declare('typed character to next frame, p95, bare editable page', null)
  .declare('a 5 MB paragraph: selected to its editor drawn', 2500)
  .declare('a 5 MB paragraph drawn on a bare editable page', null);

let browser: Browser;
let host: TestHost;

beforeAll(async () => {
  [browser, host] = await Promise.all([launchBrowser(), startHost()]);
});
afterAll(async () => {
  // A figure whose bench failed has no sample and is printed as not measured.
  figures.print('writing figures:');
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
      const project = generateProject(3, {
        documents: 1,
        folders: 1,
        words: 20000,
        snapshotDocuments: 0,
        snapshotsEach: 0,
      });
      const { docs } = shape(project);
      const page = await open(project, docs[0]);
      const text = page.locator('.ProseMirror');
      await text.waitFor();
      await text.click();
      await page.keyboard.press('Control+End');
      await page.waitForTimeout(300);
      const lat = await typingLatencies(page, 300);
      figures.record('typed character to next frame, p95 (20,000 words)', percentile(lat, 95), `${lat.length} keys`);
      figures.record('typed character to next frame, p99 (20,000 words)', percentile(lat, 99), `${lat.length} keys`);
      const saves: number[] = [];
      for (let i = 0; i < 20; i++) {
        await page.keyboard.type('x');
        saves.push(await page.evaluate(() => window.writing.timeSave()));
      }
      figures.record(
        'save after the pause: serialise and count',
        median(saves),
        `median of ${saves.length}, max ${Math.max(...saves).toFixed(2)}`,
      );
      await page.context().close();
    },
    { iterations: 1, time: 0, warmupIterations: 0 },
  );

  bench(
    "a bare editable page: this browser's floor",
    async () => {
      const { page, context } = await openApp(browser, host, {
        viewport: { width: 1320, height: 860 },
        path: '__pages/index.html',
      });
      await page.setContent(
        `<div contenteditable style="width: 640px; margin: auto; font: 19px serif"><p>${'word '.repeat(330)}</p></div>`,
      );
      await page.locator('[contenteditable]').click();
      await page.keyboard.press('End');
      const lat = await typingLatencies(page, 200);
      figures.record(
        'typed character to next frame, p95, bare editable page',
        percentile(lat, 95),
        'the floor: no program code',
      );
      await context.close();
    },
    { iterations: 1, time: 0, warmupIterations: 0 },
  );

  bench(
    'a single 5 MB paragraph opened',
    async () => {
      const text = 'word '.repeat(1_000_000);
      const project = generateProject(7, {
        documents: 2,
        folders: 1,
        words: 100,
        snapshotDocuments: 0,
        snapshotsEach: 0,
      });
      const { docs } = shape(project);
      project.contents[docs[1]] = `<p>${text}</p>`;
      const page = await open(project, docs[0]);
      await page.locator('.ProseMirror').waitFor();
      const opened = await page.evaluate(async (id) => {
        const t0 = performance.now();
        window.writing.select(id);
        // Until the editor holds the long text, then the frame after it.
        const long = () =>
          ((document.querySelector('.ProseMirror p')?.firstChild as Text | null)?.length ?? 0) > 4_000_000;
        while (!long()) await new Promise((done) => requestAnimationFrame(done));
        await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
        return performance.now() - t0;
      }, docs[1]);
      figures.record('a 5 MB paragraph: selected to its editor drawn', opened, 'one run');
      const bare = await page.evaluate(async (t) => {
        document.body.innerHTML =
          '<div contenteditable style="width: 640px; margin: auto; font: 19px serif; white-space: break-spaces"></div>';
        const t0 = performance.now();
        const p = document.createElement('p');
        p.textContent = t;
        document.querySelector('[contenteditable]')!.append(p);
        await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
        return performance.now() - t0;
      }, text);
      figures.record(
        'a 5 MB paragraph drawn on a bare editable page',
        bare,
        'the floor: the engine lays out the text once',
      );
      await page.context().close();
    },
    { iterations: 1, time: 0, warmupIterations: 0 },
  );

  bench(
    'the Write view of 300 scenes',
    async () => {
      const project = generateProject(5, {
        documents: 300,
        folders: 1,
        words: 100000,
        snapshotDocuments: 0,
        snapshotsEach: 0,
      });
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
      figures.record('Write view of 300 scenes: first screen', median(firstScreen), `median of ${firstScreen.length}`);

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
      figures.record('scrolling 300 scenes end to end: longest task', longest, 'longest task seen');

      const middle = docs[150];
      const section = page.locator(`[data-section="${middle}"] .ProseMirror`);
      await section.scrollIntoViewIfNeeded();
      await section.click();
      await page.keyboard.press('End');
      await page.waitForTimeout(300);
      const lat = await typingLatencies(page, 200);
      figures.record('typed character to next frame, p95 (Write view)', percentile(lat, 95), `${lat.length} keys`);
      figures.record('typed character to next frame, p99 (Write view)', percentile(lat, 99), `${lat.length} keys`);
      // Every save replaces the contents map: the other 299 sections must not redo their work for it.
      const saves: number[] = [];
      for (let i = 0; i < 20; i++) {
        await page.keyboard.type('x');
        saves.push(await page.evaluate(() => window.writing.timeSave()));
      }
      figures.record(
        'save after the pause in the Write view of 300 scenes',
        median(saves),
        `median of ${saves.length}, max ${Math.max(...saves).toFixed(2)}`,
      );
      await page.context().close();
    },
    { iterations: 1, time: 0, warmupIterations: 0 },
  );
});
