// Opening projects in Chromium through the test host, with real files on disk.
import { afterAll, beforeAll, test } from 'vitest';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp, startHost } from '../tests/e2e/harness';
import { generateProject } from '../ui/project/generate';
import { docPath, META_PATH, snapPath } from '../ui/project/paths';
import { figure, median } from './figures';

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

/** Lays the generated large project out on disk as the disk store keeps it. */
const project = generateProject(1);

function writeLargeProject(data: string): void {
  const put = (path: string, value: unknown) => {
    const file = join(data, path);
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, JSON.stringify(value));
  };
  put(META_PATH, project.meta);
  for (const [id, html] of Object.entries(project.contents)) put(docPath(id), { html });
  for (const [id, list] of Object.entries(project.snaps)) put(snapPath(id), { list });
}

async function openTime(page: Page): Promise<number> {
  await page.waitForFunction(() => performance.getEntriesByName('larkpage:ready').length > 0, null, { timeout: 30_000 });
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
  await sample.context.close();
  await sampleHost.stop();

  const data = dataDir();
  writeLargeProject(data);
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
