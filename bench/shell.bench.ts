// The shell in Chromium through the test host, on the generated project of 1,000 documents.
//
// Run: LARKPAGE_BUILD=<build folder> npx vitest bench --run bench/shell.bench.ts
// Besides vitest's own table, prints one line per figure: "figure<TAB>name<TAB>median<TAB>budget<TAB>unit<TAB>verdict".
import { afterAll, beforeAll, bench, describe } from 'vitest';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp, startHost, writeProject, type TestHost } from '../tests/e2e/harness';
import { generateProject } from '../ui/project/generate';
import { FigureTable } from './figures';
import { keepSample, openBackup, writeBackup } from './large-project';
import { timed } from './timed';

const NAVIGATION = 'navigation to the main screen shown';
const EXPAND = 'expand the whole Manuscript at once';
const RENAME = 'rename a row, Binder re-rendered';
const MOVE = 'move a row up (its menu’s Move up), Binder re-rendered';
// The key also selects the row above, so the main view opens that document (the writing figures).
const KEY_MOVE = 'Alt+ArrowUp: row above selected and shown, row moved';
const figures = new FigureTable()
  .declare(NAVIGATION, 800)
  .declare(EXPAND, 150)
  .declare(RENAME, 16)
  .declare(MOVE, 16)
  .declare(KEY_MOVE, null);
const record = (name: string, ms: number) => figures.record(name, ms);

let browser: Browser;
/** Serves the generated project from its folder, as a second start would find it. */
let seeded: TestHost;
/** Holds the generated project opened from a backup, for the Binder figures. */
let host: TestHost;
let page: Page;

// The scene row in the middle of the Binder's view (code run in the page).
const MIDDLE_SCENE = `(() => {
  const view = document.querySelector('[role="tree"]').parentElement.getBoundingClientRect();
  const mid = view.top + view.height / 2;
  const rows = [...document.querySelectorAll('[role="treeitem"][aria-level="3"]')];
  return rows.reduce((a, b) => Math.abs(b.getBoundingClientRect().top - mid) < Math.abs(a.getBoundingClientRect().top - mid) ? b : a);
})()`;

// Records, from the navigation's start, when the first Binder row is in the page and a frame has followed.
const SHOWN_PROBE = `
  new MutationObserver((_, observer) => {
    if (!document.querySelector('[role="tree"] [role="treeitem"]')) return;
    observer.disconnect();
    requestAnimationFrame(() => { window.__shownAt = performance.now(); });
  }).observe(document, { childList: true, subtree: true });
`;

beforeAll(async () => {
  [browser, seeded, host] = await Promise.all([launchBrowser(), startHost(), startHost()]);
  const project = generateProject(1);
  writeProject(seeded.data, project);
  // The Binder figures do not depend on how the project was opened: a backup brings it in through one file.
  const backup = join(host.data, 'large backup.json');
  writeBackup(backup, project);
  ({ page } = await openApp(browser, host));
  await keepSample(page);
  await openBackup(page, backup);
  await page.getByText('Project opened from backup').waitFor({ timeout: 30_000 });
  await page.locator('header [role="status"]').getByText('Saved').waitFor({ timeout: 30_000 });
}, 90_000);

afterAll(async () => {
  await browser?.close();
  await Promise.all([seeded?.stop(), host?.stop()]);
  figures.print('shell figures (median of all runs):');
});

describe('shell, 1,000 documents', () => {
  bench(
    NAVIGATION,
    async () => {
      const context = await browser.newContext({ viewport: { width: 1320, height: 860 } });
      await context.addInitScript({ content: await (await fetch(seeded.bridgeScriptUrl)).text() });
      await context.addInitScript({ content: SHOWN_PROBE });
      const p = await context.newPage();
      await p.goto(seeded.url);
      const shown = await p
        .waitForFunction(() => (window as unknown as { __shownAt?: number }).__shownAt !== undefined, null, {
          timeout: 10_000,
        })
        .then(
          () => p.evaluate(() => (window as unknown as { __shownAt: number }).__shownAt),
          () => NaN,
        );
      figures.record(
        NAVIGATION,
        shown,
        Number.isFinite(shown) ? undefined : 'the main screen did not show within 10 s',
      );
      await context.close();
    },
    { iterations: 5, time: 0, warmupIterations: 0 },
  );

  bench(
    EXPAND,
    async () => {
      const toggle = `document.querySelector('[role="treeitem"][aria-level="1"] button[aria-label="${'%s'}"]').click()`;
      await timed(page, toggle.replace('%s', 'Collapse'));
      record(EXPAND, await timed(page, toggle.replace('%s', 'Expand')));
    },
    { iterations: 10, time: 0, warmupIterations: 2 },
  );

  bench(
    RENAME,
    async () => {
      // Open the name field on the last scene of the Manuscript, then time the commit.
      await page.evaluate((find) => {
        const row = new Function(`return ${find}`)() as HTMLElement;
        row.focus();
        row.dispatchEvent(new KeyboardEvent('keydown', { key: 'F2', bubbles: true }));
      }, MIDDLE_SCENE);
      await page.getByRole('textbox', { name: 'Name' }).waitFor();
      record(
        RENAME,
        await timed(
          page,
          `const f = document.querySelector('input[aria-label="Name"]');
           f.value = 'Renamed ' + Math.random().toString(36).slice(2, 8);
           f.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`,
        ),
      );
    },
    { iterations: 20, time: 0, warmupIterations: 2 },
  );

  bench(
    MOVE,
    async () => {
      // Open the menu of the scene in the middle as a writer does, then time its Move up.
      const name = await page.evaluate(
        (find) => (new Function(`return ${find}`)() as HTMLElement).getAttribute('aria-label'),
        MIDDLE_SCENE,
      );
      await page.getByRole('button', { name: `Actions for ${name}`, exact: true }).click();
      await page.getByRole('menuitem', { name: 'Move up' }).waitFor();
      record(MOVE, await timed(page, `document.querySelector('[role="menu"] [aria-label="Move up"]').click();`));
      // A move keeps the menu open; close it, or the next click on its row would.
      await page.keyboard.press('Escape');
    },
    { iterations: 20, time: 0, warmupIterations: 2 },
  );

  bench(
    KEY_MOVE,
    async () => {
      record(
        KEY_MOVE,
        await timed(
          page,
          `document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', altKey: true, bubbles: true }));`,
          `${MIDDLE_SCENE}.focus();`,
        ),
      );
    },
    { iterations: 20, time: 0, warmupIterations: 2 },
  );
});
