// The Cards and Outline views and the Inspector on generated projects: in Chromium through the test host, and the Outline in the real program.
import { afterAll, beforeAll, test } from 'vitest';
import { mkdtempSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp, startHost, writeProject, type TestHost } from '../tests/e2e/harness';
import { generateProject } from '../ui/project/generate';
import { figure, median } from './figures';
import { keepSample, openBackup, runRealProgram, writeBackup } from './large-project';
import { timed } from './timed';

let browser: Browser;
let host: TestHost;
let page: Page;

beforeAll(async () => {
  [browser, host] = await Promise.all([launchBrowser(), startHost()]);
  ({ page } = await openApp(browser, host));
  await keepSample(page);
}, 90_000);

afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

/** Replaces the project on show by one opened from a backup, and waits until it is written. */
async function open(name: string, project: ReturnType<typeof generateProject>, collapse: string[]) {
  const file = join(host.data, `${name}.json`);
  writeBackup(file, project);
  await openBackup(page, file);
  await page.getByText('Project opened from backup').waitFor({ timeout: 30_000 });
  await page.locator('header [role="status"]').getByText('Saved').waitFor({ timeout: 30_000 });
  // The Binder draws only the rows in view: closing these brings the rows the bench clicks up.
  for (const title of collapse) {
    await page.getByRole('treeitem', { name: title, exact: true }).getByRole('button', { name: 'Collapse' }).click();
  }
}

const pickRow = (title: string) => `document.querySelector('[role="treeitem"][aria-label="${title}"] .line').click();`;
// A keystroke in a field: the text grows by one letter and the field reports its input.
const KEY = `const f = document.activeElement; f.value += 'x'; f.dispatchEvent(new InputEvent('input', { bubbles: true, data: 'x' }));`;
// The synopsis field of the outline row nearest the middle of the view.
const MIDDLE_SYNOPSIS = `(() => {
  const fields = [...document.querySelectorAll('[role="table"] textarea')];
  const mid = innerHeight / 2;
  return fields.reduce((a, b) => Math.abs(b.getBoundingClientRect().top - mid) < Math.abs(a.getBoundingClientRect().top - mid) ? b : a);
})()`;

test('Outline of the Manuscript of 1,000 documents', async () => {
  await open('large', generateProject(1), ['Manuscript', 'Research']);
  await page.getByRole('treeitem', { name: 'Trash', exact: true }).locator('.line').click();
  await page.getByRole('tab', { name: 'Outline' }).click();
  const renders: number[] = [];
  for (let run = 0; run < 8; run++) {
    renders.push(await timed(page, pickRow('Manuscript')));
    if (run < 7) await page.getByRole('treeitem', { name: 'Trash', exact: true }).locator('.line').click();
  }
  // Rows are drawn only near the view; the table states how many there are, its heading row included.
  const rows = Number(await page.getByRole('table').getAttribute('aria-rowcount')) - 1;
  figure(`Outline of the Manuscript (${rows.toLocaleString('en-US')} rows) rendered`, median(renders), 300);

  await page.evaluate(() => {
    const view = document.querySelector('[role="table"]')!.closest('.view')!;
    view.scrollTop = view.scrollHeight / 2;
  });
  await page.evaluate((find) => (new Function(`return ${find}`)() as HTMLElement).focus(), MIDDLE_SYNOPSIS);
  const keys: number[] = [];
  for (let i = 0; i < 30; i++) keys.push(await timed(page, KEY));
  figure('keystroke in an outline synopsis (Manuscript outline)', median(keys), 16);
}, 120_000);

test('Cards of a board of 300 and the Inspector beside it', async () => {
  await open(
    'board',
    generateProject(2, { documents: 300, folders: 1, words: 90_000, snapshotDocuments: 0, snapshotsEach: 0 }),
    ['Chapter 1'],
  );
  await page.getByRole('treeitem', { name: 'Trash', exact: true }).locator('.line').click();
  await page.getByRole('tab', { name: 'Cards' }).click();
  const renders: number[] = [];
  for (let run = 0; run < 8; run++) {
    renders.push(await timed(page, pickRow('Chapter 1')));
    if (run < 7) await page.getByRole('treeitem', { name: 'Trash', exact: true }).locator('.line').click();
  }
  const cards = await page.locator('li.card').count();
  figure(`Cards of a board of ${cards} rendered`, median(renders), 250);

  // A card picked on the board, then its synopsis typed in the Inspector.
  await page.locator('li.card').nth(150).getByRole('textbox', { name: 'Card title' }).focus();
  await page.locator('#insp-syn').focus();
  const keys: number[] = [];
  for (let i = 0; i < 30; i++) keys.push(await timed(page, KEY));
  figure('keystroke in the Inspector’s synopsis, Cards of 300 open', median(keys), 8);
}, 120_000);

test('Outline of the Manuscript in the real program', async () => {
  const home = mkdtempSync('/tmp/lp.');
  try {
    writeProject(join(home, 'data', 'com.cobaltreedhq.writer'), generateProject(1));
    const { outline_ms, rows, key_ms, error } = await runRealProgram<{
      outline_ms: number;
      rows: number;
      key_ms: number;
      error?: string;
    }>(home, join(import.meta.dirname, 'views-window.js'), 'views.json');
    if (error) throw new Error(`in the real program: ${error}`);
    figure(`Outline of the Manuscript (${rows.toLocaleString('en-US')} rows) rendered, real program`, outline_ms, 300);
    figure('keystroke in an outline synopsis, real program', key_ms, 16);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}, 150_000);
