// Opening projects in Chromium through the test host and in the real program, with real files on disk.
import { afterAll, beforeAll, test } from 'vitest';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp, startHost, writeProject } from '../tests/e2e/harness';
import { generateProject } from '../ui/project/generate';
import { figure, median } from './figures';
import { keepSample, openBackup, runRealProgram, writeBackup } from './large-project';

let browser: Browser;
const dirs: string[] = [];

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  for (const d of dirs) rmSync(d, { recursive: true, force: true });
});

function dataDir(): string {
  const d = mkdtempSync(join(tmpdir(), 'larkpage-bench-'));
  dirs.push(d);
  return d;
}

const project = generateProject(1);

async function openTime(page: Page): Promise<number> {
  await page.waitForFunction(() => performance.getEntriesByName('larkpage:ready').length > 0, null, {
    timeout: 30_000,
  });
  return page.evaluate(() => {
    const [open] = performance.getEntriesByName('larkpage:open');
    const [ready] = performance.getEntriesByName('larkpage:ready');
    return ready.startTime - open.startTime;
  });
}

async function heapMb(page: Page): Promise<number> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = (await cdp.send('Runtime.getHeapUsage')) as { usedSize: number };
  return usedSize / 1048576;
}

test('open the sample and the large project', async () => {
  const sampleHost = await startHost({ data: dataDir() });
  const sample = await openApp(browser, sampleHost);
  await openTime(sample.page);
  figure('JS heap after loading the sample', await heapMb(sample.page), null, 'MB');
  // What this browser's own fetch costs: the same number of requests as the large project's load,
  // answered without touching the disk. Opening that project cannot be faster than this.
  const bare = await sample.page.evaluate(async () => {
    const t = performance.now();
    const o = { baseDir: 14 };
    await Promise.all(
      Array.from({ length: 2000 }, () =>
        window.__larkpage!.invoke('plugin:fs|exists', { path: 'projects', options: o }),
      ),
    );
    return performance.now() - t;
  });
  figure('2,000 bridge requests without disk, Chromium', bare, null);
  await sample.context.close();
  await sampleHost.stop();

  const data = dataDir();
  writeProject(data, project);
  const host = await startHost({ data });
  const times: number[] = [];
  let heap = 0;
  for (let run = 0; run < 5; run++) {
    const { context, page } = await openApp(browser, host);
    times.push(await openTime(page));
    // The large project, not the sample: a load that failed would look fast.
    const title = await page.locator('h1').first().textContent();
    if (!title?.startsWith(project.meta.title)) throw new Error(`opened "${title}" instead of the large project`);
    if (run === 4) heap = await heapMb(page);
    await context.close();
  }
  await host.stop();
  figure('open the large project (start to ready), Chromium', median(times), 700);
  figure('JS heap after loading the large project', heap, null, 'MB');
});

/** Opens the real program under Xvfb on the project in home's application-data folder; the time bench/load-bench.js wrote. */
function realOpen(home: string): Promise<{ open_to_ready_ms: number; title: string }> {
  return runRealProgram(home, join(import.meta.dirname, 'load-bench.js'), 'load.json');
}

test('open the large project in the real program', async () => {
  const home = dataDir();
  writeProject(join(home, 'data', 'com.cobaltreedhq.writer'), project);
  const times: number[] = [];
  for (let run = 0; run < 5; run++) {
    const { open_to_ready_ms, title } = await realOpen(home);
    if (!title.startsWith(project.meta.title)) throw new Error(`opened "${title}" instead of the large project`);
    times.push(open_to_ready_ms);
  }
  figure('open the large project (start to ready), real program', median(times), 700);
});

test('import the large project from a backup', async () => {
  const backup = join(dataDir(), 'large backup.json');
  writeBackup(backup, project);
  const times: number[] = [];
  for (let run = 0; run < 3; run++) {
    const host = await startHost({ data: dataDir() });
    const { context, page } = await openApp(browser, host);
    await keepSample(page);
    const start = await openBackup(page, backup);
    // The message follows the last write of the project.
    await page.getByText('Project opened from backup').waitFor({ timeout: 30_000 });
    times.push(Date.now() - start);
    await context.close();
    await host.stop();
  }
  figure('importBackup to written (1,100 files), Chromium', median(times), 1500);
});
