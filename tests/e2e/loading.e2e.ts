// Opening a project at start: a slow read says how far it is.
import { expect, test } from 'vitest';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { generateProject } from '../../ui/project/generate';
import { artifacts, openApp, startHost, useBrowserAndHost, writeProject } from './harness';

const env = useBrowserAndHost({ host: false });

test('a project that takes more than a second to read shows how far it is, then opens', async () => {
  const data = mkdtempSync(join(tmpdir(), 'larkpage-loading-'));
  const project = generateProject(4, {
    documents: 150,
    folders: 2,
    words: 3000,
    snapshotDocuments: 0,
    snapshotsEach: 0,
  });
  writeProject(data, project);
  const host = await startHost({ data });
  const { context, page } = await openApp(env.browser, host);
  try {
    await expect
      .poll(() => page.locator('h1').first().textContent(), { timeout: 15_000 })
      .toContain(project.meta.title);
    // Reads answered one after another, 10 ms apart, as a slow disk or ten thousand texts would make them.
    let queue = Promise.resolve();
    await page.route('**/ipc/**', async (route) => {
      if (decodeURIComponent(route.request().url()).includes('read_text_file')) {
        queue = queue.then(() => new Promise<void>((done) => setTimeout(done, 10)));
        await queue;
      }
      await route.continue();
    });
    await page.reload();
    // The loading screen's line, null once the project is open.
    const line = () =>
      page.evaluate(() => document.querySelector('[role="status"][aria-busy="true"] .line')?.textContent ?? null);
    await expect.poll(line, { timeout: 8000 }).toMatch(/^Opening your project… \d{1,2}%$/);
    await page.screenshot({ path: join(artifacts, 'loading-progress.png') });
    const percent = async () => Number(/(\d+)%/.exec((await line()) ?? '')?.[1] ?? 100);
    const first = await percent();
    await expect.poll(percent, { timeout: 8000 }).toBeGreaterThan(first);
    await expect
      .poll(() => page.locator('h1').first().textContent(), { timeout: 20_000 })
      .toContain(project.meta.title);
  } finally {
    await context.close();
    await host.stop();
    rmSync(data, { recursive: true, force: true });
  }
}, 60_000);
