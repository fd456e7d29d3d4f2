// The Outline view on a small seeded project: rows and depths, cells, choices, synopses, picking and opening.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { artifacts, launchBrowser } from './harness';
import {
  inSession,
  roots,
  row,
  storedMeta,
  type Seed,
  type SeedNode,
  type Session,
  type SessionOptions,
} from './shell-fixtures';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const seed: Seed = {
  top: roots([
    [
      'ch1',
      'folder',
      [
        ['a', 'text', [], { title: 'Arrival', label: 'l3', status: 's2', synopsis: 'Mara reaches the salt pans.' }],
        [
          'part',
          'folder',
          [['deep', 'folder', [['deepest', 'text', [], { title: 'Deepest' }]], { title: 'Deep' }]],
          { title: 'Part' },
        ],
        ['b', 'text', [['b1', 'text', [], { title: 'Aside', include: false }]], { title: 'Bargain' }],
      ],
      { title: 'Chapter One' },
    ],
  ]),
  selected: 'ch1',
  meta: {
    labels: [
      { id: 'l3', name: 'Scene', color: '#5d9a83' },
      { id: 'l4', name: 'Idea', color: '#c49a3a' },
    ],
    statuses: [
      { id: 's1', name: 'To Do' },
      { id: 's2', name: 'First Draft' },
    ],
  },
  texts: { a: '<p>one two three</p>', deepest: '<p>four five</p>', b: '<p>six</p>', b1: '<p>seven eight</p>' },
};

const withOutline = (body: (s: Session) => Promise<void>, options: SessionOptions = {}) =>
  inSession(browser, { seed, view: 'Outline', ...options }, body);

const table = (page: Page) => page.getByRole('table', { name: /^Outline of / });
const line = (page: Page, id: string) => table(page).locator(`[role="row"][data-id="${id}"]`);
/** Each row as "title depth-indent words include", top to bottom. */
const rows = (page: Page) =>
  table(page)
    .locator('[role="row"][data-id]')
    .evaluateAll((els) =>
      els.map((el) => {
        const cells = el.querySelectorAll('[role="cell"]');
        const title = (el.querySelector('input[aria-label="Title"]') as HTMLInputElement).value;
        const indent = getComputedStyle(cells[0]).paddingLeft;
        const include = (cells[4].querySelector('input') as HTMLInputElement).checked;
        return `${title} ${indent} ${cells[3].textContent} ${include ? 'in' : 'out'}`;
      }),
    );

describe('rows', () => {
  test('every level below the root in Binder order, indented 20 px a level, with words and the item count', () =>
    withOutline(async ({ page }) => {
      expect(await rows(page)).toEqual([
        'Arrival 12px 3 in',
        'Part 12px 2 in',
        'Deep 32px 2 in',
        'Deepest 52px 2 in',
        'Bargain 12px 3 in',
        'Aside 32px 2 out',
      ]);
      expect(await page.getByRole('main').locator('header').innerText()).toContain('Chapter One\n6 items · 8 words');
      expect(await table(page).getByRole('columnheader').allInnerTexts()).toEqual([
        'TITLE AND SYNOPSIS',
        'LABEL',
        'STATUS',
        'WORDS',
        'IN BOOK',
      ]);
      expect(await table(page).getByRole('columnheader', { name: 'In book' }).getAttribute('title')).toBe(
        'Include in compile',
      );
      // Containers get the heavier title, and each row its kind's icon.
      const looks = await table(page)
        .locator('[role="row"][data-id]')
        .evaluateAll((els) =>
          els.map(
            (el) =>
              `${getComputedStyle(el.querySelector('input[aria-label="Title"]')!).fontWeight} ${el.querySelector('use')!.getAttribute('href')}`,
          ),
        );
      expect(looks).toEqual([
        '500 #view-icon-text',
        '650 #view-icon-folder',
        '650 #view-icon-folder',
        '500 #view-icon-text',
        '650 #view-icon-stack',
        '500 #view-icon-text',
      ]);
      // Picking a row below keeps the outline; the Manuscript outlines everything.
      await line(page, 'deepest').click({ position: { x: 600, y: 10 } });
      expect(await line(page, 'deepest').getAttribute('class')).toContain('selected');
      expect(await page.getByRole('region', { name: 'Inspector' }).getByRole('heading').innerText()).toBe('Deepest');
      expect(await table(page).getAttribute('aria-label')).toBe('Outline of Chapter One');
      await row(page, 'Manuscript').click();
      expect(await page.getByRole('main').locator('header').innerText()).toContain('Manuscript\n7 items · 8 words');
      await row(page, 'Trash').click();
      expect(await page.getByRole('main').locator('header').innerText()).toContain('Trash\n0 items · 0 words');
    }));
});

describe('editing in place', () => {
  test('title, label, status and include write through; "—" clears the label and its dot', () =>
    withOutline(async (s) => {
      const { page } = s;
      const title = line(page, 'a').getByRole('textbox', { name: 'Title' });
      await title.fill('  Arrival at dusk ');
      await title.press('Enter');
      expect(await row(page, 'Arrival at dusk').count()).toBe(1);
      const label = page.getByRole('combobox', { name: 'Label for Arrival at dusk' });
      expect(await line(page, 'a').locator('.dot').count()).toBe(1);
      await label.selectOption({ label: '—' });
      expect(await line(page, 'a').locator('.dot').count()).toBe(0);
      await page.getByRole('combobox', { name: 'Label for Bargain' }).selectOption({ label: 'Idea' });
      expect(await line(page, 'b').locator('.dot').count()).toBe(1);
      await page.getByRole('combobox', { name: 'Status for Bargain' }).selectOption({ label: 'To Do' });
      await page.getByRole('checkbox', { name: 'Include Aside in compile' }).check();
      const meta = await storedMeta(s.host, (m) => (m.nodes.b1 as unknown as { include: boolean }).include === true);
      const fields = (id: string) => {
        const n = meta.nodes[id] as unknown as { title: string; label: string | null; status: string | null };
        return [n.title, n.label, n.status];
      };
      expect([fields('a'), fields('b')]).toEqual([
        ['Arrival at dusk', null, 's2'],
        ['Bargain', 'l4', 's1'],
      ]);
    }));

  test('synopses grow as typed; "Show synopses" hides them all and is on again after leaving the view', () =>
    withOutline(async (s) => {
      const { page } = s;
      const field = page.getByRole('textbox', { name: 'Synopsis for Deepest' });
      expect(await field.getAttribute('placeholder')).toBe('Add a synopsis');
      const one = (await field.boundingBox())!.height;
      await field.pressSequentially('First line');
      await page.keyboard.press('Shift+Enter');
      await page.keyboard.type('second line');
      await page.keyboard.press('Enter');
      await page.keyboard.type('third');
      const three = (await field.boundingBox())!.height;
      expect(three).toBeGreaterThan(one * 2.5);
      expect(await page.locator('#insp-syn').inputValue()).toBe('First line\nsecond line\nthird');
      const toggle = page.getByRole('checkbox', { name: 'Show synopses' });
      await toggle.uncheck();
      expect(
        await table(page)
          .getByRole('textbox', { name: /^Synopsis for / })
          .count(),
      ).toBe(0);
      await page.getByRole('tab', { name: 'Cards' }).click();
      await page.getByRole('tab', { name: 'Outline' }).click();
      // Shown anew, the outline is the one around the selection (Deepest, in Deep), synopses on.
      expect(await toggle.isChecked()).toBe(true);
      expect(await table(page).getAttribute('aria-label')).toBe('Outline of Deep');
      expect(await page.getByRole('textbox', { name: 'Synopsis for Deepest' }).isVisible()).toBe(true);
      await storedMeta(
        s.host,
        (m) => (m.nodes.deepest as unknown as { synopsis: string }).synopsis === 'First line\nsecond line\nthird',
      );
    }));

  test('the open button selects its row and switches to Write', () =>
    withOutline(async ({ page }) => {
      await line(page, 'b').hover();
      await page.getByRole('button', { name: 'Open Bargain' }).click();
      expect(await page.getByRole('tab', { name: 'Write' }).getAttribute('aria-selected')).toBe('true');
      expect(await row(page, 'Bargain').getAttribute('aria-selected')).toBe('true');
    }));
});

describe('looks', () => {
  test.each(['light', 'dark'] as const)('the outline in the %s scheme', (colorScheme) =>
    withOutline(
      async ({ page }) => {
        await line(page, 'b').click({ position: { x: 600, y: 10 } });
        await line(page, 'deep').hover();
        await page.screenshot({ path: join(artifacts, `outline-${colorScheme}.png`) });
      },
      { colorScheme },
    ),
  );
});

describe('a long outline', () => {
  const many: Seed = {
    top: roots([
      [
        'ch',
        'folder',
        Array.from({ length: 300 }, (_, i): SeedNode => [`d${i}`, 'text', [], { title: `Scene ${i + 1}` }]),
        { title: 'Long chapter' },
      ],
    ]),
    selected: 'ch',
  };

  test('rows are drawn as they are scrolled to, at their places; a focused row stays while scrolled away', () =>
    withOutline(
      async ({ page }) => {
        expect(await table(page).getAttribute('aria-rowcount')).toBe('301');
        const drawn = () => table(page).locator('[role="row"][data-id]').count();
        expect(await drawn()).toBeLessThan(100);
        const first = page.getByRole('textbox', { name: 'Synopsis for Scene 2', exact: true });
        await first.click();
        const scroller = page.getByRole('main').locator('.view');
        await scroller.evaluate((el) => el.scrollTo(0, el.scrollHeight));
        const last = line(page, 'd299');
        await expect.poll(() => last.isVisible()).toBe(true);
        expect(await last.getAttribute('aria-rowindex')).toBe('301');
        // The last row ends where the table does: the space of the rows left out is right.
        const ends = await page.evaluate(() => {
          const rows = document.querySelector('[role="rowgroup"]')!;
          return rows.getBoundingClientRect().bottom - rows.lastElementChild!.getBoundingClientRect().bottom;
        });
        expect(ends).toBeLessThan(2);
        expect(await drawn()).toBeLessThan(100);
        await page.keyboard.type('Still here');
        await scroller.evaluate((el) => el.scrollTo(0, 0));
        await expect.poll(() => first.inputValue()).toBe('Still here');
      },
      { seed: many },
    ));
});
