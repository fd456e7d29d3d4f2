// Writes that cannot be made: a full disk.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { launchBrowser, openApp, startHost } from './harness';
import { projectDir, writeSeed, type Seed } from './shell-fixtures';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const seed: Seed = {
  top: [['ms', 'draft', [['s1', 'text']]], ['rs', 'research'], ['tr', 'trash']],
  selected: 's1',
  texts: { s1: '<p>One.</p>' },
};

// A real full disk needs a file system of its own: a small tmpfs, which only root may mount.
const root = process.getuid?.() === 0;

describe('a full disk', () => {
  test.skipIf(!root)('the banner says the disk is full, the files stay whole, and “Try again” writes everything once space is free', async () => {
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
      const before = { meta: readFileSync(join(dir, 'project.json'), 'utf8'), doc: readFileSync(join(dir, 'docs/s1.json'), 'utf8') };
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
      await expect.poll(() => banner.textContent(), { timeout: 5000 }).toContain('Could not save: the disk is full. Free some space, then choose “Try again”.');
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
  });
});
