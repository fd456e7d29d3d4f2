// Word targets in the shell: the top bar's ring and figures, today's count at installation, focus mode's count.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser } from './harness';
import { openSession, readMeta, row, storedMeta, type Seed } from './shell-fixtures';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const today = () => new Date().toISOString().slice(0, 10);
const words = (n: number) => `<p>${'word '.repeat(n).trim()}</p>`;

const seed = (session: unknown, targets = { draft: 0, session: 1000, deadline: '' }): Seed => ({
  top: [
    [
      'ms',
      'draft',
      [
        ['ch1', 'folder', [['s1', 'text', [], { title: 'Long scene' }]], { title: 'Chapter One' }],
        ['ch2', 'folder', [['s2', 'text', [], { title: 'Short scene' }]], { title: 'Chapter Two' }],
      ],
      { title: 'Manuscript' },
    ],
    ['rs', 'research', [], { title: 'Research' }],
    ['tr', 'trash', [], { title: 'Trash' }],
  ],
  selected: 's2',
  meta: { targets, ...(session === undefined ? {} : { session }) },
  texts: { s1: words(1200), s2: words(300) },
});

const button = (page: Page) => page.getByRole('button', { name: 'Word targets' });
const figures = (page: Page) =>
  button(page)
    .innerText()
    .then((t) => t.replace(/\n/g, ' '));
const arc = (page: Page) =>
  button(page)
    .locator('circle')
    .nth(1)
    .evaluate((el) => [getComputedStyle(el).stroke, el.getAttribute('stroke-dasharray')]);

describe('the top bar', () => {
  test('1,200 of a daily 1,000 fills the ring in the success colour; a manuscript target of 0 shows 0%; trashing a chapter brings today down to 0, no lower', async () => {
    const s = await openSession(browser, { seed: seed({ date: today(), start: 300 }) });
    try {
      const { page } = s;
      expect(await figures(page)).toBe('1,200 today 0% of book');
      expect(await button(page).getAttribute('title')).toBe('Today: 1,200 of 1,000 words. Manuscript: 1,500 of 0.');
      expect(await arc(page)).toEqual(['rgb(63, 138, 99)', '94.25 94.25']);
      await row(page, 'Chapter One').getByRole('button', { name: 'Actions for Chapter One' }).click();
      await page.getByRole('menuitem', { name: 'Move to Trash' }).click();
      expect(await figures(page)).toBe('0 today 0% of book');
      expect(await arc(page)).toEqual(['rgb(168, 18, 106)', '0 94.25']);
      // Focus mode counts the selected item's own words and today's.
      await row(page, 'Short scene').click();
      await button(page).click();
      await page.getByRole('button', { name: 'Focus mode' }).click();
      expect(
        await page
          .getByRole('dialog', { name: 'Focus mode' })
          .getByText(/words · /)
          .innerText(),
      ).toBe('300 words · 0 today');
    } finally {
      await s.close();
    }
  });

  test('the book share counts up to 100 and the ring stays empty with no daily target', async () => {
    const s = await openSession(browser, {
      seed: seed({ date: today(), start: 0 }, { draft: 1000, session: 0, deadline: '' }),
    });
    try {
      expect(await figures(s.page)).toBe('1,500 today 100% of book');
      expect((await arc(s.page))[1]).toBe('0 94.25');
    } finally {
      await s.close();
    }
  });
});

describe('today’s count at installation', () => {
  // [case, stored session, today's words shown]
  const cases: [string, unknown, string][] = [
    ['a session of today is kept', { date: today(), start: 1000 }, '500'],
    ['a session of an earlier day starts over', { date: '2020-01-01', start: 0 }, '0'],
    ['a missing session starts one', undefined, '0'],
    ['a start that is not a number starts over', { date: today(), start: '12' }, '0'],
  ];
  test.each(cases)('%s', async (_, session, shown) => {
    const s = await openSession(browser, { seed: seed(session) });
    try {
      expect((await figures(s.page)).split(' ')[0]).toBe(shown);
      // Set at installation, it is written with the next write of the meta.
      await row(s.page, 'Long scene').click();
      const meta = (await storedMeta(s.host, (m) => m.ui?.selected === 's1')) as unknown as { session: unknown };
      expect(meta.session).toEqual(shown === '500' ? session : { date: today(), start: 1500 });
    } finally {
      await s.close();
    }
  });

  test('"Keep the sample" does not start the day over: words typed into the sample still count', async () => {
    const s = await openSession(browser);
    try {
      const { page } = s;
      expect((await figures(page)).split(' ')[0]).toBe('0');
      // The dialog leaves the page behind it usable by keyboard.
      await page.locator('.ProseMirror').first().focus();
      await page.keyboard.press('Control+End');
      await page.keyboard.type(' alpha beta gamma');
      await expect.poll(() => figures(page).then((t) => t.split(' ')[0]), { timeout: 5000 }).toBe('3');
      await page.getByRole('button', { name: 'Keep the sample' }).click();
      await page.locator('header [role="status"]').getByText('Saved').waitFor();
      expect((await figures(page)).split(' ')[0]).toBe('3');
      const meta = (await storedMeta(s.host, () => true)) as unknown as { session: { date: string } };
      expect(meta.session.date).toBe(today());
    } finally {
      await s.close();
    }
  });

  test('opening a backup made on an earlier day starts today’s count from the backup’s manuscript words', async () => {
    const s = await openSession(browser, { seed: seed({ date: today(), start: 0 }) });
    try {
      const { page, host } = s;
      expect((await figures(page)).split(' ')[0]).toBe('1,500');
      const meta = { ...readMeta(host)!, title: 'From an earlier day', session: { date: '2020-01-01', start: 0 } };
      const file = join(host.data, 'earlier.json');
      writeFileSync(
        file,
        JSON.stringify({ larkpage: 1, meta, contents: { s1: words(1200), s2: words(300) }, snaps: {} }),
      );
      const chooser = page.waitForEvent('filechooser');
      await page.getByRole('button', { name: 'More' }).click();
      await page.getByRole('menuitem', { name: 'Open a backup…' }).click();
      await (await chooser).setFiles(file);
      await expect
        .poll(() => page.getByRole('heading', { level: 1 }).textContent())
        .toBe('From an earlier day · Larkpage');
      expect((await figures(page)).split(' ')[0]).toBe('0');
      const stored = (await storedMeta(host, (m) => m.title === 'From an earlier day')) as unknown as {
        session: unknown;
      };
      expect(stored.session).toEqual({ date: today(), start: 1500 });
    } finally {
      await s.close();
    }
  });
});
