// Project search in the Binder, the command palette and the window-level shortcuts.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { artifacts, launchBrowser } from './harness';
import {
  inSession,
  projectDir,
  roots,
  row,
  tree,
  type Seed,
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
  top: roots(
    [
      [
        'ch',
        'folder',
        [
          ['s1', 'text', [], { title: 'Decomposition', synopsis: 'Rot sets in.', notes: 'strong language' }],
          ['s2', 'text', [], { title: 'Morning', synopsis: 'salt & pepper later' }],
        ],
        { title: 'Chapter 1: The Pans' },
      ],
      ['cmd', 'text', [], { title: 'Compile…' }],
    ],
    [],
    [['old', 'text', [], { title: 'Old draft', trashedFrom: 'ch' }]],
  ),
  selected: 'ch',
  texts: {
    s1: '<p>The salt &amp; pepper <strong>road</strong>.</p>',
    s2: '<p>Tea and toast at ten.</p>',
    old: '<p>An old salt wind.</p>',
  },
};

const withSession = (body: (s: Session) => Promise<void>, options: SessionOptions = {}) =>
  inSession(browser, { seed, ...options }, body);

const field = (page: Page) => page.getByRole('searchbox', { name: 'Search project' });
const results = (page: Page) =>
  page
    .locator('.results button')
    .evaluateAll((els) => els.map((el) => [...el.children].map((c) => c.textContent).join(' | ')));
const count = (page: Page) => page.locator('.results .count').textContent();

describe('project search', () => {
  test('results replace the tree in table order, with place and snippet; text matches as the writer reads it', () =>
    withSession(async ({ page }) => {
      await field(page).fill('salt');
      await expect
        .poll(() => results(page))
        .toEqual([
          'Decomposition | Manuscript › Chapter 1: The Pans | The salt & pepper road.…',
          'Morning | Manuscript › Chapter 1: The Pans | salt & pepper later',
          'Old draft | Trash | An old salt wind.…',
        ]);
      expect(await count(page)).toBe('3 matches');
      expect(await tree(page).isVisible()).toBe(false);
      await page.screenshot({ path: join(artifacts, 'search-results.png') });

      // "strong" lies only in the markup of Decomposition's text: its notes find it.
      await field(page).fill('strong');
      await expect
        .poll(() => results(page))
        .toEqual(['Decomposition | Manuscript › Chapter 1: The Pans | Rot sets in.']);
      expect(await count(page)).toBe('1 match');
      // The text stores the ampersand as a reference.
      await field(page).fill('salt & pepper');
      await expect
        .poll(() => results(page))
        .toEqual([
          'Decomposition | Manuscript › Chapter 1: The Pans | The salt & pepper road.…',
          'Morning | Manuscript › Chapter 1: The Pans | salt & pepper later',
        ]);
      expect(await count(page)).toBe('2 matches');
      await field(page).fill('   ');
      await expect.poll(() => tree(page).isVisible()).toBe(true);
    }));

  test('picking a result selects its item and keeps the query; the query outlives a hidden Binder', () =>
    withSession(async ({ page }) => {
      await field(page).fill('old');
      await page.locator('.results button', { hasText: 'Old draft' }).click();
      await expect.poll(() => page.getByRole('textbox', { name: 'Document title' }).inputValue()).toBe('Old draft');
      expect(await page.locator('.results button.selected').textContent()).toMatch(/^Old draft/);
      await page.getByRole('button', { name: 'Hide Binder' }).click();
      await page.getByRole('button', { name: 'Show Binder' }).click();
      expect(await field(page).inputValue()).toBe('old');
      expect(await count(page)).toBe('1 match');
    }));
});

const palette = (page: Page) => page.getByRole('dialog', { name: 'Go to document or run a command' });
const query = (page: Page) => palette(page).getByRole('combobox', { name: 'Search' });
const entries = (page: Page) =>
  palette(page)
    .getByRole('option')
    .evaluateAll((els) =>
      els.map((el) => [...el.querySelectorAll('span:not(.icon), kbd')].map((c) => c.textContent).join(' | ')),
    );

describe('the palette', () => {
  test('Ctrl K opens it on the commands (no snapshot for a folder) with the tip, and closes it again', () =>
    withSession(async ({ page }) => {
      await page.keyboard.press('Control+k');
      await palette(page).waitFor();
      expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Search');
      expect(await entries(page)).toEqual([
        'New document | Alt N',
        'New folder',
        'Write view | Alt 1',
        'Cards view (corkboard) | Alt 2',
        'Outline view | Alt 3',
        'Focus mode | Alt F',
        'Compile…',
        'Search project text',
        'Show or hide Binder',
        'Show or hide Inspector',
        'Go to Manuscript',
        'Save now | Ctrl S',
        'Export project backup',
        'Open project backup…',
        'Empty Trash',
        'Start a new project…',
      ]);
      expect(await palette(page).getByText('Type to search every document in the project.').isVisible()).toBe(true);
      await page.screenshot({ path: join(artifacts, 'palette-commands.png') });
      await page.keyboard.press('Control+k');
      await palette(page).waitFor({ state: 'detached' });
      // A text document selected: the snapshot command is offered.
      await row(page, 'Morning').click();
      await page.keyboard.press('Meta+k');
      expect(await entries(page)).toContain('Take snapshot of this document');
    }));

  test('scores: prefix before position, an item titled like a command after it, a subsequence last; Trash items found', () =>
    withSession(async ({ page }) => {
      await page.keyboard.press('Control+k');
      await query(page).fill('comp');
      expect(await entries(page)).toEqual([
        'Compile…',
        'Compile… | Manuscript',
        'Decomposition | Manuscript › Chapter 1: The Pans',
      ]);
      await page.screenshot({ path: join(artifacts, 'palette-query.png') });
      await query(page).fill('c1p');
      expect(await entries(page)).toEqual(['Chapter 1: The Pans | Manuscript']);
      await query(page).fill('old dr');
      expect(await entries(page)).toEqual(['Old draft | Trash']);
      await query(page).press('Enter');
      await palette(page).waitFor({ state: 'detached' });
      await expect.poll(() => page.getByRole('textbox', { name: 'Document title' }).inputValue()).toBe('Old draft');
    }));

  test('arrows move the active entry within the list; nothing matching shows so and Enter does nothing', () =>
    withSession(async ({ page }) => {
      await page.keyboard.press('Control+k');
      // Its script may still be on its way this soon after the start.
      await query(page).waitFor();
      const activeEntry = () =>
        page.evaluate(() => {
          const id = document.activeElement?.getAttribute('aria-activedescendant');
          return id ? document.getElementById(id)?.textContent?.trim() : null;
        });
      expect(await activeEntry()).toMatch(/^New document/);
      await query(page).press('ArrowUp');
      expect(await activeEntry()).toMatch(/^New document/);
      await query(page).press('ArrowDown');
      await query(page).press('ArrowDown');
      expect(await activeEntry()).toMatch(/^Write view/);
      await palette(page)
        .getByRole('option', { name: /^Outline view/ })
        .hover();
      expect(await activeEntry()).toMatch(/^Outline view/);
      // Every change of the query starts again at the top.
      await query(page).fill('o');
      expect(await activeEntry()).toMatch(/^Outline view/);
      await query(page).fill('zzq');
      expect(await palette(page).textContent()).toContain('Nothing matches “zzq”.');
      await query(page).press('Enter');
      expect(await palette(page).isVisible()).toBe(true);
      // Keys that end an input method's composition are the composition's: no entry runs, nothing closes.
      await query(page).fill('outl');
      for (const key of ['Enter', 'Escape'])
        await query(page).evaluate(
          (input, key) =>
            input.dispatchEvent(
              new KeyboardEvent('keydown', { key, isComposing: true, bubbles: true, cancelable: true }),
            ),
          key,
        );
      expect([
        await palette(page).isVisible(),
        await page.getByRole('tab', { name: 'Outline' }).getAttribute('aria-selected'),
      ]).toEqual([true, 'false']);
    }));

  test('commands run after the palette has closed: the backup chooser opens, Search project text focuses the Binder’s field', () =>
    withSession(async ({ page }) => {
      const run = async (title: string) => {
        await page.keyboard.press('Control+k');
        await query(page).fill(title);
        await query(page).press('Enter');
        await palette(page).waitFor({ state: 'detached' });
      };
      const chooser = page.waitForEvent('filechooser');
      await run('Open project backup');
      await chooser;
      await page.getByRole('button', { name: 'Hide Binder' }).click();
      await run('Search project text');
      await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('binder-search');
      await run('Empty Trash');
      await expect.poll(() => tree(page).getByRole('treeitem', { name: 'Old draft' }).count()).toBe(0);
    }));

  test('Escape over focus mode closes the palette and ends focus mode', () =>
    withSession(async ({ page }) => {
      await page.keyboard.press('Alt+f');
      await page.getByRole('dialog', { name: 'Focus mode' }).waitFor();
      await page.keyboard.press('Control+k');
      await query(page).press('Escape');
      await palette(page).waitFor({ state: 'detached' });
      await page.getByRole('dialog', { name: 'Focus mode' }).waitFor({ state: 'detached' });
    }));

  test('Alt N adds a document and keeps Cards; the palette’s New document switches to Write', () =>
    withSession(async ({ page }) => {
      const view = () =>
        page.getByRole('tablist', { name: 'View' }).getByRole('tab', { selected: true }).getAttribute('aria-label');
      await page.keyboard.press('Alt+2');
      await expect.poll(view).toBe('Cards');
      await page.keyboard.press('Alt+n');
      await expect.poll(() => tree(page).getByRole('textbox').count()).toBe(1);
      expect(await view()).toBe('Cards');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Control+k');
      await query(page).fill('new doc');
      await query(page).press('Enter');
      await expect.poll(view).toBe('Write');
      expect(await tree(page).getByRole('treeitem', { name: 'Untitled' }).count()).toBe(2);
    }));
});

describe('Ctrl S', () => {
  test('in the middle of typing saves at once, text still held by the editor included, and stops the web view’s own save', () =>
    withSession(async ({ page, host }) => {
      await row(page, 'Morning').click();
      const editor = page.locator('.ProseMirror').first();
      await editor.click();
      await page.keyboard.press('End');
      await page.keyboard.type(' Gulls.');
      await page.evaluate(() => {
        window.addEventListener('keydown', (e) => {
          if (e.key === 's') (window as { __stopped?: boolean }).__stopped = e.defaultPrevented;
        });
      });
      await page.keyboard.press('Control+s');
      // saveNow says so only after every write has finished.
      await page.getByText('Saved on this computer').waitFor();
      expect(JSON.parse(readFileSync(join(projectDir(host), 'docs', 's2.json'), 'utf8')).html).toContain('Gulls.');
      expect(await page.evaluate(() => (window as { __stopped?: boolean }).__stopped)).toBe(true);
    }));
});

describe('window shortcuts', () => {
  // The Binder's name field and row menu keep their keys from the row, not from the window.
  test.each<[string, (page: Page) => Promise<void>]>([
    [
      'the Binder’s name field',
      async (page) => {
        await row(page, 'Morning').dblclick();
        await tree(page).getByRole('textbox', { name: 'Name' }).waitFor();
      },
    ],
    [
      'a Binder row menu',
      async (page) => {
        await page.getByRole('button', { name: 'Actions for Morning' }).click();
        await page.getByRole('menuitem', { name: 'Duplicate' }).waitFor();
        await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('Rename');
      },
    ],
  ])('act with the focus in %s', (_, focusThere) =>
    withSession(async ({ page }) => {
      const view = () =>
        page.getByRole('tablist', { name: 'View' }).getByRole('tab', { selected: true }).getAttribute('aria-label');
      await focusThere(page);
      await page.keyboard.press('Alt+2');
      await expect.poll(view).toBe('Cards');
      await page.keyboard.press('Control+k');
      await palette(page).waitFor();
    }),
  );

  test('Alt N while a Binder row’s name is being typed keeps that name and names the new document next', () =>
    withSession(async ({ page }) => {
      await row(page, 'Morning').dblclick();
      await tree(page).getByRole('textbox', { name: 'Name' }).fill('Dawn');
      await page.keyboard.press('Alt+n');
      await expect.poll(() => row(page, 'Untitled').count()).toBe(1);
      expect(await row(page, 'Dawn').count()).toBe(1);
      await expect
        .poll(() => page.evaluate(() => (document.activeElement as HTMLInputElement | null)?.value))
        .toBe('Untitled');
    }));
});
