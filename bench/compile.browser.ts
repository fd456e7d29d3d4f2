// Compile, project search and the palette in Chromium through the test host, on the generated
// project (1,000 documents, 300,000 words).
import { afterAll, beforeAll, test } from 'vitest';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp, startHost, writeProject, type TestHost } from '../tests/e2e/harness';
import { generateProject } from '../ui/project/generate';
import { figure, median } from './figures';
import { runRealProgram } from './large-project';
import { timed as timedIn } from './timed';

let browser: Browser;
let host: TestHost;
let page: Page;
// These figures have always been taken after 30 ms to settle; kept so they compare with earlier runs.
const timed = (action: string, setup = '') => timedIn(page, action, setup, 30);
const data = mkdtempSync(join(tmpdir(), 'larkpage-bench-'));
const project = generateProject(1);

beforeAll(async () => {
  writeProject(data, project);
  [browser, host] = await Promise.all([launchBrowser(), startHost({ data })]);
  ({ page } = await openApp(browser, host));
  await page.getByRole('heading', { level: 1, name: `${project.meta.title} · Larkpage` }).waitFor({ timeout: 30_000 });
}, 90_000);

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  rmSync(data, { recursive: true, force: true });
});

/** Sets a field's text as typing does (an input event), from code run in the page. */
const typeInto = (selector: string, text: string) =>
  `const f = document.querySelector(${JSON.stringify(selector)}); f.value = ${JSON.stringify(text)}; f.dispatchEvent(new Event('input', { bubbles: true }));`;

test('compile and its preview', async () => {
  await page.getByRole('button', { name: 'Compile', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'Compile' });
  await dialog.waitFor();
  const formats = [
    ['manuscript', 'Standard manuscript'],
    ['reader', 'Reading copy'],
    ['markdown', 'Markdown'],
    ['plain', 'Plain text'],
  ] as const;
  const compileTimes = new Map<string, number[]>(formats.map(([id]) => [id, []]));
  for (let round = 0; round < 6; round++) {
    for (const [id] of formats) {
      const ms = await page.evaluate(async (value) => {
        performance.clearMeasures('larkpage:compile');
        (document.querySelector(`input[name="compile-format"][value="${value}"]`) as HTMLInputElement).click();
        await new Promise((r) => setTimeout(r, 0));
        return performance.getEntriesByName('larkpage:compile').at(-1)?.duration ?? NaN;
      }, id);
      if (round > 0) compileTimes.get(id)!.push(ms);
    }
  }
  for (const [id, name] of formats) figure(`compile the large project: ${name}`, median(compileTimes.get(id)!), 150);

  for (const [id, name] of [formats[0], formats[1], formats[2]]) {
    await page.evaluate(
      (value) => (document.querySelector(`input[name="compile-format"][value="${value}"]`) as HTMLInputElement).click(),
      id,
    );
    const times: number[] = [];
    for (let run = 0; run < 7; run++) {
      const ms = await timed(`[...document.querySelectorAll('[role="dialog"] input[type="checkbox"]')][0].click();`);
      if (run > 0) times.push(ms);
    }
    figure(`preview updated after an option change: ${name}`, median(times), 250);
  }
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
});

test('a search keystroke', async () => {
  const field = '#binder-search';
  // The first search of the run reads every text once; later keystrokes reuse that.
  const first = await timed(typeInto(field, 'salt'));
  figure('search, first keystroke of the run ("salt", many documents)', first, null);
  for (const [label, before, after] of [
    ['found in many documents', 'sal', 'salt'],
    ['found in none', 'zqx', 'zqxw'],
  ] as const) {
    const times: number[] = [];
    for (let run = 0; run < 12; run++) {
      const ms = await timed(typeInto(field, after), typeInto(field, before));
      if (run > 1) times.push(ms);
    }
    figure(`search keystroke, results computed and drawn: ${label}`, median(times), 16);
  }
  const shown = await page.locator('.results .count').textContent();
  if (shown !== '0 matches') throw new Error(`the search showed "${shown}" for a query found nowhere`);
  await page.evaluate(typeInto(field, ''));
});

test('the palette list', async () => {
  await page.keyboard.press('Control+k');
  const query = 'input[role="combobox"]';
  await page.locator(query).waitFor();
  const times: number[] = [];
  for (let run = 0; run < 12; run++) {
    const ms = await timed(typeInto(query, 'a'), typeInto(query, ''));
    if (run > 1) times.push(ms);
  }
  const listed = await page.getByRole('listbox', { name: 'Results' }).getByRole('option').count();
  if (listed !== 40) throw new Error(`the palette listed ${listed} entries for "a"`);
  figure('palette list for a one-letter query (1,063 items)', median(times), 8);
  await page.keyboard.press('Escape');
});

interface RealFigures {
  title: string;
  search_many_ms: number;
  search_none_ms: number;
  preview_manuscript_ms: number;
  preview_reader_ms: number;
  preview_markdown_ms: number;
}

test('the same actions in the real program', async () => {
  const home = mkdtempSync(join(tmpdir(), 'lp.'));
  try {
    writeProject(join(home, 'data', 'com.cobaltreedhq.writer'), project);
    const real = await runRealProgram<RealFigures>(home, join(import.meta.dirname, 'ui-bench.js'), 'ui.json');
    if (!real.title.startsWith(project.meta.title)) throw new Error(`the real program showed "${real.title}"`);
    figure('search keystroke: found in many documents, real program', real.search_many_ms, 16);
    figure('search keystroke: found in none, real program', real.search_none_ms, 16);
    figure('preview after an option change: Standard manuscript, real program', real.preview_manuscript_ms, 250);
    figure('preview after an option change: Reading copy, real program', real.preview_reader_ms, 250);
    figure('preview after an option change: Markdown, real program', real.preview_markdown_ms, 250);
  } finally {
    // A web process that is still exiting may yet write to its cache.
    for (let i = 0; i < 10; i++) {
      try {
        rmSync(home, { recursive: true, force: true });
        break;
      } catch {
        await new Promise((r) => setTimeout(r, 300));
      }
    }
  }
});
