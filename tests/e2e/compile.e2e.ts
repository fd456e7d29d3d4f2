// The Compile dialog: formats, preview, options, keys, and the exported files read back from disk.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { artifacts, launchBrowser } from './harness';
import { openSession, storedMeta, type Seed, type Session } from './shell-fixtures';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

async function withSession(options: Parameters<typeof openSession>[1], body: (s: Session) => Promise<void>) {
  const session = await openSession(browser, options);
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

const keepSample = async (page: Page) => {
  await page.getByRole('button', { name: 'Keep the sample' }).click();
  await page.getByRole('dialog', { name: 'Start a project' }).waitFor({ state: 'detached' });
};
const dialog = (page: Page) => page.getByRole('dialog', { name: 'Compile' });
const preview = (page: Page) => dialog(page).getByRole('region', { name: 'Preview' });
const focused = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    return el?.getAttribute('aria-label') ?? el?.closest('label')?.textContent?.trim() ?? el?.textContent?.trim() ?? '';
  });

async function openCompile(page: Page) {
  await page.getByRole('button', { name: 'Compile', exact: true }).click();
  await dialog(page).waitFor();
}

const chooseFormat = (page: Page, name: string) =>
  dialog(page)
    .getByRole('radio', { name: new RegExp(`^${name} \\.`) })
    .check();
const fixture = (name: string) =>
  readFileSync(join(import.meta.dirname, '../../ui/shell/compile/fixtures', name), 'utf8');

describe('the dialog', () => {
  test('opens on the first format; formats, preview and Export name follow the choice; Tab cycles; Escape, Done and the backdrop close it', () =>
    withSession({}, async ({ page, host }) => {
      await keepSample(page);
      await openCompile(page);
      expect(
        await dialog(page)
          .getByRole('radio')
          .evaluateAll((els) => els.map((e) => e.closest('label')!.textContent!.trim())),
      ).toEqual([
        'Standard manuscript .html Double-spaced, title page, # between scenes. What agents and editors expect.',
        'Reading copy .html Book-like typography for beta readers or reading on a tablet.',
        'Markdown .md Plain text with light formatting. Opens anywhere, converts to anything.',
        'Plain text .txt No formatting at all.',
      ]);
      expect(await focused(page)).toMatch(/^Standard manuscript/);
      expect(await preview(page).locator('.cp.cp-ms .cp-tr').textContent()).toBe('about 200 words');
      await page.screenshot({ path: join(artifacts, 'compile-manuscript.png') });

      await chooseFormat(page, 'Reading copy');
      expect(await preview(page).locator('.cp.cp-rd h2.cp-ch').first().textContent()).toBe('Chapter 1: The Pans');
      await page.screenshot({ path: join(artifacts, 'compile-reader.png') });
      await chooseFormat(page, 'Markdown');
      expect(await preview(page).locator('pre.cp-pre').textContent()).toMatch(
        /^# The Salt Road\n\n\*by Sample Author\*\n\n## Chapter 1: The Pans\n/,
      );
      expect(await dialog(page).getByRole('button', { name: 'Export Markdown' }).count()).toBe(1);
      await page.screenshot({ path: join(artifacts, 'compile-markdown.png') });

      // Shift+Tab on the first element (Close) goes to the last (Export); Tab there comes round to the first.
      await page.keyboard.press('Shift+Tab');
      expect(await focused(page)).toBe('Close');
      await page.keyboard.press('Shift+Tab');
      expect(await focused(page)).toBe('Export Markdown');
      await page.keyboard.press('Tab');
      expect(await focused(page)).toBe('Close');
      await page.keyboard.press('Tab');
      expect(await focused(page)).toMatch(/^Markdown/);

      await page.keyboard.press('Escape');
      await dialog(page).waitFor({ state: 'detached' });
      // Every opening focuses the first format, whichever is chosen, and the message starts empty.
      await openCompile(page);
      expect(await focused(page)).toMatch(/^Standard manuscript/);
      await dialog(page).getByRole('button', { name: 'Done' }).click();
      await dialog(page).waitFor({ state: 'detached' });
      await openCompile(page);
      await page.mouse.click(5, 400);
      await dialog(page).waitFor({ state: 'detached' });
      await storedMeta(host, (m) => (m as unknown as { compile: { format: string } }).compile.format === 'markdown');
    }));

  test('options change the preview and are stored; the author is trimmed when committed', () =>
    withSession({}, async ({ page, host }) => {
      await keepSample(page);
      await openCompile(page);
      await dialog(page).getByRole('checkbox', { name: 'Title page' }).uncheck();
      expect(await preview(page).locator('.cp-title').count()).toBe(0);
      await dialog(page).getByRole('checkbox', { name: 'Folder names as chapter titles' }).uncheck();
      expect(await preview(page).locator('.cp-ch').count()).toBe(0);
      await dialog(page).getByRole('combobox', { name: 'Between scenes' }).selectOption('⁂');
      expect(await preview(page).locator('.cp-sep').allTextContents()).toEqual(['⁂']);
      await dialog(page).getByRole('checkbox', { name: 'Title page' }).check();
      const author = dialog(page).getByRole('textbox', { name: 'Author on title page' });
      await author.fill('  Ann Other ');
      await author.press('Tab');
      expect(await preview(page).locator('.cp-tl').textContent()).toBe('Ann Other');
      expect(await author.inputValue()).toBe('Ann Other');
      const meta = await storedMeta(host, (m) => m.author === 'Ann Other');
      expect((meta as unknown as { compile: unknown }).compile).toEqual({
        format: 'manuscript',
        titlePage: true,
        chapterTitles: false,
        sceneSep: '⁂',
      });
    }));

  test('the narrow layout stacks the columns, drops the blurbs and the message', () =>
    withSession({ viewport: { width: 800, height: 800 } }, async ({ page }) => {
      await keepSample(page);
      await openCompile(page);
      expect(await dialog(page).getByText('No formatting at all.').isVisible()).toBe(false);
      expect(await dialog(page).getByRole('status').isVisible()).toBe(false);
      const [formats, view] = await Promise.all([
        dialog(page).getByRole('group', { name: 'Format' }).boundingBox(),
        preview(page).boundingBox(),
      ]);
      expect(view!.y).toBeGreaterThan(formats!.y + formats!.height - 1);
      expect(view!.height).toBeGreaterThanOrEqual(360);
      await page.screenshot({ path: join(artifacts, 'compile-narrow.png') });
    }));
});

describe('export', () => {
  test.each([
    ['Standard manuscript', 'sample-manuscript.html', 'The Salt Road.html'],
    ['Reading copy', 'sample-reader.html', 'The Salt Road.html'],
    ['Markdown', 'sample-markdown.md', 'The Salt Road.md'],
    ['Plain text', 'sample-plain.txt', 'The Salt Road.txt'],
  ])('%s: the file on disk is the book, saved under the offered name', (name, expected, offered) =>
    withSession({}, async ({ page, host }) => {
      await keepSample(page);
      await openCompile(page);
      await chooseFormat(page, name);
      const target = join(host.data, 'out-' + expected);
      await host.answerDialog(target);
      await dialog(page)
        .getByRole('button', { name: `Export ${name}` })
        .click();
      await expect.poll(() => dialog(page).getByRole('status').textContent()).toBe(`Exported ${offered}.`);
      expect(readFileSync(target, 'utf8')).toBe(fixture(expected));
      const ext = offered.slice(offered.lastIndexOf('.') + 1);
      expect(await host.lastDialog()).toMatchObject({
        defaultPath: offered,
        filters: [{ name: ext.toUpperCase(), extensions: [ext] }],
      });
    }),
  );

  test('a cancelled save says so; a failed write shows its text and leaves Export enabled', () =>
    withSession({}, async ({ page, host }) => {
      await keepSample(page);
      await openCompile(page);
      const exportButton = dialog(page).getByRole('button', { name: 'Export Standard manuscript' });
      await exportButton.click();
      await expect.poll(() => dialog(page).getByRole('status').textContent()).toBe('Export cancelled.');
      await host.answerDialog(join(host.data, 'book.html'));
      await host.failWrites(1);
      await exportButton.click();
      await expect
        .poll(async () => (await dialog(page).getByRole('status').textContent())?.length ?? 0)
        .toBeGreaterThan(0);
      expect(await dialog(page).getByRole('status').textContent()).not.toMatch(/^Exported|^Export cancelled/);
      expect(await exportButton.isEnabled()).toBe(true);
    }));
});

describe('what goes in', () => {
  const hostile: Seed = {
    top: [
      [
        'ms',
        'draft',
        [
          [
            'ch',
            'folder',
            [
              ['s1', 'text'],
              ['s2', 'text'],
            ],
          ],
        ],
      ],
      ['rs', 'research'],
      ['tr', 'trash'],
    ],
    meta: { title: 'Hostile', compile: { format: 'docx', titlePage: false, chapterTitles: true, sceneSep: '#' } },
    texts: {
      s1: '<p>Safe <img src="x" onerror="window.__ran = 1"></p><script>window.__ran = 2</script><div onclick="x()">div text</div>',
      s2: '<p>Second</p>',
    },
  };

  test('a stored format that is none of the four compiles as the first; a hostile scene runs nothing and keeps only the model', () =>
    withSession({ seed: hostile }, async ({ page }) => {
      await openCompile(page);
      expect(await dialog(page).getByRole('button', { name: 'Export Standard manuscript' }).count()).toBe(1);
      expect(await dialog(page).getByRole('radio', { checked: true }).count()).toBe(0);
      expect(await preview(page).locator('.cp-ms .cp-scene').first().innerHTML()).toBe('<p>Safe</p><p>div text</p>');
      expect(await preview(page).locator('img, script, [onclick], [onerror]').count()).toBe(0);
      expect(await page.evaluate(() => (window as { __ran?: number }).__ran)).toBeUndefined();
    }));
});
