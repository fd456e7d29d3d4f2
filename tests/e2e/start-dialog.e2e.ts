// "Start a project": creating from a template, keeping the sample, opening a backup, and its texts.
import { describe, expect, test } from 'vitest';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { useBrowserAndHost } from './harness';
import { childTitles, openSession, projectFiles, readMeta, row, storedMeta, type Session } from './shell-fixtures';

const env = useBrowserAndHost({ host: false });

async function withStart(body: (s: Session) => Promise<void>) {
  const session = await openSession(env.browser);
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Start a project' });
const saved = (page: Page) =>
  expect.poll(() => page.locator('header [role="status"]').textContent(), { timeout: 8000 }).toBe('Saved');

describe('texts and layout', () => {
  test('shows every text; the Blank card changes the title placeholder without touching typed text', () =>
    withStart(async ({ page }) => {
      const d = dialog(page);
      expect((await d.innerText()).replace(/\s+/g, ' ')).toContain(
        'Start a project Behind this window is a sample novel, The Salt Road, so you can see how a project is laid out. Start your own, or keep the sample to explore.',
      );
      expect(await d.getByText('Larkpage · v0.2.0').isVisible()).toBe(true);
      expect(await d.getByText('The Salt Road', { exact: true }).evaluate((el) => el.tagName)).toBe('I');
      const cards = d.getByRole('radiogroup', { name: 'Template' }).getByRole('radio');
      expect(await cards.count()).toBe(2);
      expect(await d.getByText('Manuscript, Research and Trash, with one empty chapter to start.').isVisible()).toBe(
        true,
      );
      const title = d.getByRole('textbox', { name: 'Title' });
      expect(await title.getAttribute('placeholder')).toBe('Untitled Novel');
      expect(await d.getByRole('textbox', { name: 'Author' }).getAttribute('placeholder')).toBe(
        'Name on the manuscript',
      );
      await title.fill('Kept text');
      await d.getByText('Blank', { exact: true }).click();
      expect([await title.getAttribute('placeholder'), await title.inputValue()]).toEqual([
        'Untitled Project',
        'Kept text',
      ]);
      expect(
        await d
          .getByText('Your work saves automatically on this computer as you type. Nothing leaves your machine.')
          .isVisible(),
      ).toBe(true);
      // No close button, and neither Escape nor a click outside closes it.
      expect(await d.getByRole('button').allInnerTexts()).toEqual([
        'Create project',
        'Keep the sample',
        'Open a backup',
      ]);
      await page.keyboard.press('Escape');
      await page.mouse.click(10, 600);
      expect(await d.isVisible()).toBe(true);
    }));
});

describe('actions', () => {
  test('"Create project" with empty fields makes a Novel titled "Untitled Novel" with no author, written to disk', () =>
    withStart(async ({ page, host }) => {
      await dialog(page).getByRole('button', { name: 'Create project' }).click();
      expect(await dialog(page).count()).toBe(0);
      await saved(page);
      const meta = readMeta(host)!;
      expect([meta.title, meta.author]).toEqual(['Untitled Novel', '']);
      expect(childTitles(meta, 'ROOT')).toEqual(['Manuscript', 'Characters', 'Places', 'Notes', 'Research', 'Trash']);
      expect(projectFiles(host).filter((f) => f.startsWith('docs/')).length).toBeGreaterThan(0);
      expect(await page.getByRole('heading', { level: 1 }).textContent()).toBe('Untitled Novel · Larkpage');
      expect(await page.locator('header').getByText('Sample', { exact: true }).count()).toBe(0);
    }));

  test('a blank title of spaces counts as empty; the author is trimmed; Blank replaces an own project and its files once asked', () =>
    withStart(async ({ page, host }) => {
      await dialog(page).getByRole('button', { name: 'Create project' }).click();
      await saved(page);
      const before = projectFiles(host).filter((f) => f.startsWith('docs/'));
      await page.getByRole('button', { name: 'More' }).click();
      await page.getByRole('menuitem', { name: 'Start a new project…' }).click();
      const d = dialog(page);
      // Every opening starts afresh.
      expect(await d.getByRole('textbox', { name: 'Title' }).inputValue()).toBe('');
      await d.getByText('Blank', { exact: true }).click();
      await d.getByRole('textbox', { name: 'Title' }).fill('   ');
      await d.getByRole('textbox', { name: 'Author' }).fill('  Ada  ');
      await d.getByRole('button', { name: 'Create project' }).click();
      // The writer's own project is replaced only once they say so.
      expect(await d.getByRole('alert').innerText()).toBe(
        'This replaces “Untitled Novel” and deletes its documents and snapshots from this computer. Export a backup first to keep a copy.',
      );
      expect(await d.getByRole('button').allInnerTexts()).toEqual(['Replace project', 'Export a backup…', 'Cancel']);
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Cancel');
      const copy = join(host.data, 'kept backup.json');
      await host.answerDialog(copy);
      await d.getByRole('button', { name: 'Export a backup…' }).click();
      await expect.poll(() => existsSync(copy)).toBe(true);
      expect(JSON.parse(readFileSync(copy, 'utf8')).meta.title).toBe('Untitled Novel');
      await d.getByRole('button', { name: 'Cancel' }).click();
      expect(await d.getByRole('alert').count()).toBe(0);
      expect(readMeta(host)!.title).toBe('Untitled Novel');
      await d.getByRole('button', { name: 'Create project' }).click();
      await d.getByRole('button', { name: 'Replace project' }).click();
      const meta = await storedMeta(host, (m) => m.title === 'Untitled Project');
      expect(meta.author).toBe('Ada');
      await saved(page);
      const after = projectFiles(host).filter((f) => f.startsWith('docs/'));
      expect(after.some((f) => before.includes(f))).toBe(false);
    }));

  test('"Keep the sample" writes the sample with the edits made while it was on show', () =>
    withStart(async ({ page, host }) => {
      // The dialog leaves keyboard focus alone, so the Binder behind it can still be used by keyboard.
      await row(page, 'The notice').focus();
      await page.keyboard.press('F2');
      await page.keyboard.type('The warning');
      await page.keyboard.press('Enter');
      expect(projectFiles(host)).toEqual([]);
      await dialog(page).getByRole('button', { name: 'Keep the sample' }).click();
      expect(await dialog(page).count()).toBe(0);
      await saved(page);
      const meta = readMeta(host)!;
      expect(meta.title).toBe('The Salt Road');
      expect(Object.values(meta.nodes).some((n) => n.title === 'The warning')).toBe(true);
    }));

  test('a file that is not a backup shows the error in the dialog and changes nothing; a backup opens and closes it', () =>
    withStart(async ({ page, host }) => {
      const pick = async (path: string) => {
        const chooser = page.waitForEvent('filechooser');
        await dialog(page).getByRole('button', { name: 'Open a backup' }).click();
        await (await chooser).setFiles(path);
      };
      const notBackup = join(host.data, 'list.json');
      writeFileSync(notBackup, '{"meta": {"title": "x"}}');
      await pick(notBackup);
      await expect
        .poll(() => dialog(page).getByRole('alert').textContent())
        .toBe('That file is not a Larkpage project backup.');
      expect(await dialog(page).isVisible()).toBe(true);
      expect(projectFiles(host)).toEqual([]);
      expect(await page.getByRole('heading', { level: 1 }).textContent()).toBe('The Salt Road · Larkpage');

      const backup = join(host.data, 'real.json');
      const meta = {
        title: 'Backed up',
        nodes: { a: { id: 'a', type: 'draft', title: 'Manuscript', children: [] } },
        top: ['a'],
        draftId: 'a',
        researchId: 'a',
        trashId: 'a',
      };
      writeFileSync(backup, JSON.stringify({ larkpage: 1, meta, contents: {}, snaps: {} }));
      await pick(backup);
      await expect.poll(() => dialog(page).count()).toBe(0);
      await storedMeta(host, (m) => m.title === 'Backed up');
      expect(await page.getByRole('heading', { level: 1 }).textContent()).toBe('Backed up · Larkpage');
    }));
});
