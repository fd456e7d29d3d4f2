// Writes that cannot be made: a full disk, and files another window has changed.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { artifacts, launchBrowser, openApp, startHost } from './harness';
import { projectDir, row, writeSeed, type Seed } from './shell-fixtures';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const seed: Seed = {
  top: [
    ['ms', 'draft', [['s1', 'text']]],
    ['rs', 'research'],
    ['tr', 'trash'],
  ],
  selected: 's1',
  texts: { s1: '<p>One.</p>' },
};

// A real full disk needs a file system of its own: a small tmpfs, which only root may mount.
const root = process.getuid?.() === 0;

describe('a full disk', () => {
  test.skipIf(!root)(
    'the banner says the disk is full, the files stay whole, and “Try again” writes everything once space is free',
    async () => {
      const host = await startHost();
      const projects = join(host.data, 'projects');
      mkdirSync(projects);
      execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=256k', 'tmpfs', projects]);
      const { context, page } = await (async () => {
        writeSeed(host, seed);
        return openApp(browser, host);
      })().catch(async (error) => {
        await host.stop();
        execFileSync('umount', [projects]);
        throw error;
      });
      try {
        const dir = projectDir(host);
        await page.getByRole('heading', { level: 1, name: 'Seeded · Larkpage' }).waitFor();
        const before = {
          meta: readFileSync(join(dir, 'project.json'), 'utf8'),
          doc: readFileSync(join(dir, 'docs/s1.json'), 'utf8'),
        };
        const filler = join(projects, 'filler');
        try {
          writeFileSync(filler, Buffer.alloc(1 << 20));
        } catch {
          // ENOSPC: the filler now holds every free block.
        }
        await page.locator('.ProseMirror').click();
        await page.keyboard.press('Control+End');
        await page.keyboard.type(' Two');
        const banner = page.getByRole('alert');
        await expect
          .poll(() => banner.textContent(), { timeout: 5000 })
          .toContain('Could not save: the disk is full. Free some space, then choose “Try again”.');
        await expect.poll(() => page.locator('.save').textContent()).toContain('Not saved');
        expect(readFileSync(join(dir, 'project.json'), 'utf8')).toBe(before.meta);
        expect(readFileSync(join(dir, 'docs/s1.json'), 'utf8')).toBe(before.doc);

        // A cut-off .tmp would hold the space that the writer is asked to free.
        const tmps = () => [...readdirSync(dir), ...readdirSync(join(dir, 'docs'))].filter((n) => n.endsWith('.tmp'));
        expect(tmps()).toEqual([]);
        rmSync(filler);
        await banner.getByRole('button', { name: 'Try again' }).click();
        await expect.poll(() => readFileSync(join(dir, 'docs/s1.json'), 'utf8')).toBe('{"html":"<p>One. Two</p>"}');
        expect(JSON.parse(readFileSync(join(dir, 'project.json'), 'utf8')).nodes.s1.words).toBe(2);
        await expect.poll(() => banner.count()).toBe(0);
        expect(tmps()).toEqual([]);
      } finally {
        await context.close();
        await host.stop();
        execFileSync('umount', [projects]);
      }
    },
  );
});

describe('two windows on one project folder', () => {
  test('the window whose files were changed by the other stops saving, says so, and reloads keeping its text', async () => {
    const host = await startHost();
    writeSeed(host, seed);
    const dir = projectDir(host);
    const read = (path: string) => readFileSync(join(dir, path), 'utf8');
    const windows: { close(): Promise<void> }[] = [];
    try {
      const open = async (): Promise<Page> => {
        const { context, page } = await openApp(browser, host);
        windows.push(context);
        await page.getByRole('heading', { level: 1, name: 'Seeded · Larkpage' }).waitFor();
        return page;
      };
      const [here, there] = [await open(), await open()];
      const typeAtEnd = async (page: Page, text: string) => {
        await page.locator('.ProseMirror').click();
        await page.keyboard.press('Control+End');
        await page.keyboard.type(text);
      };

      // The other window rewrites the scene and adds a document; both reach the disk.
      await typeAtEnd(there, ' From there.');
      await there.getByRole('button', { name: 'Document', exact: true }).click();
      await there.keyboard.press('Enter');
      await expect.poll(() => Object.keys(JSON.parse(read('project.json')).nodes).length, { timeout: 5000 }).toBe(5);
      await expect.poll(() => read('docs/s1.json'), { timeout: 5000 }).toContain('From there.');
      const theirs = { meta: read('project.json'), doc: read('docs/s1.json') };

      // This window types on: nothing of the other's is written over.
      await typeAtEnd(here, ' From here.');
      const banner = here.getByRole('alert');
      await expect
        .poll(() => banner.textContent(), { timeout: 5000 })
        .toContain(
          'This project was changed in another window, so this window stopped saving. Reload it to go on; the text typed here is kept as a snapshot.',
        );
      await expect.poll(() => here.locator('.save').textContent()).toContain('Not saved');
      await here.waitForTimeout(1500);
      expect([read('project.json'), read('docs/s1.json')]).toEqual([theirs.meta, theirs.doc]);

      await banner.getByRole('button', { name: 'Reload' }).click();
      await expect.poll(() => banner.count()).toBe(0);
      await expect.poll(() => row(here, 'Untitled').count()).toBe(1);
      await expect.poll(() => here.locator('.ProseMirror').textContent()).toBe('One. From there.');
      await expect
        .poll(() => existsSync(join(dir, 'snaps/s1.json')) && JSON.parse(read('snaps/s1.json')).list[0], {
          timeout: 5000,
        })
        .toMatchObject({ title: 'Before reloading', html: '<p>One. From here.</p>' });
      await here.screenshot({ path: join(artifacts, 'reloaded-after-another-window.png') });
    } finally {
      for (const w of windows) await w.close();
      await host.stop();
    }
  });
});
