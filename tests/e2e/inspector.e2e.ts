// The Inspector on a small seeded project: what each item shows, its fields, keywords, target, snapshots; the Project tab.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { artifacts, launchBrowser } from './harness';
import {
  inSession,
  projectDir,
  roots,
  row,
  storedMeta,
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

const today = () => new Date().toISOString().slice(0, 10);
const LABELS = [
  { id: 'l1', name: 'Concept', color: '#7a8fb0' },
  { id: 'l2', name: 'Chapter', color: '#4f7cac' },
  { id: 'l3', name: 'Scene', color: '#5d9a83' },
];
const EARLIER = Date.UTC(2026, 2, 4, 9, 30);

const seed = (meta: Record<string, unknown> = {}): Seed => ({
  top: roots(
    [
      [
        'ch1',
        'folder',
        [
          ['s1', 'text', [], { title: 'Arrival', label: 'l3', synopsis: 'At dusk.', keywords: ['salt'] }],
          ['s2', 'text', [], { title: 'Thousand', label: 'l3' }],
        ],
        { title: 'Chapter One', label: 'l2' },
      ],
    ],
    [],
    [['gone', 'folder', [['lost', 'text']], { title: 'Gone' }]],
  ),
  selected: 's1',
  meta: {
    labels: LABELS,
    statuses: [
      { id: 's1', name: 'To Do' },
      { id: 's2', name: 'First Draft' },
    ],
    targets: { draft: 5000, session: 1000, deadline: '' },
    session: { date: today(), start: 0 },
    ...meta,
  },
  texts: { s1: '<p>now the latest words</p>', s2: `<p>${'word '.repeat(1000).trim()}</p>` },
  snaps: {
    s1: [
      { at: EARLIER + 3_600_000, title: '', html: '<p>older words here</p>' },
      { at: EARLIER, title: 'First pass', html: '' },
    ],
  },
});

const withInspector = (
  body: (s: Session) => Promise<void>,
  options: SessionOptions = {},
  meta?: Record<string, unknown>,
) => inSession(browser, { seed: seed(meta), ...options }, body);

const pane = (page: Page) => page.getByRole('region', { name: 'Inspector' });
const projectTab = (page: Page) => pane(page).getByRole('tab', { name: 'Project' }).click();
type StoredFields = {
  synopsis: string;
  notes: string;
  label: string | null;
  status: string | null;
  include: boolean;
  keywords: string[];
  target: number;
  modified: number;
};
const fields = (meta: { nodes: Record<string, unknown> }, id: string) => meta.nodes[id] as StoredFields;

describe('Document tab', () => {
  test('each kind of item shows its own blocks; an item in the Trash offers "Restore"', () =>
    withInspector(async (s) => {
      const { page } = s;
      const BLOCKS = [
        '#insp-syn',
        '#insp-label',
        '#insp-status',
        '#insp-include',
        '#insp-kw',
        '#insp-target',
        '#insp-notes',
      ];
      const shown = async () => {
        const out: string[] = [];
        for (const b of BLOCKS) if ((await pane(page).locator(b).count()) > 0) out.push(b.slice(6));
        if ((await pane(page).getByText('Snapshots', { exact: true }).count()) > 0) out.push('snapshots');
        if ((await pane(page).getByText('In Trash.').count()) > 0) out.push('in trash');
        return out;
      };
      const cases: [string, string[]][] = [
        ['Manuscript', ['notes']],
        ['Chapter One', ['syn', 'label', 'status', 'include', 'kw', 'notes']],
        ['Arrival', ['syn', 'label', 'status', 'include', 'kw', 'target', 'notes', 'snapshots']],
        ['Trash', ['notes']],
        ['Gone', ['syn', 'label', 'status', 'include', 'kw', 'notes', 'in trash']],
      ];
      for (const [title, blocks] of cases) {
        await row(page, title).click();
        expect(await pane(page).getByRole('heading', { level: 2 }).innerText()).toBe(title);
        expect([title, await shown()]).toEqual([title, blocks]);
        expect(await pane(page).locator('.footer').innerText()).toMatch(
          /^Created [A-Z][a-z]{2} \d{1,2}, \d{1,2}:\d{2}\s[AP]M · Edited [A-Z][a-z]{2} \d{1,2}, \d{1,2}:\d{2}\s[AP]M$/,
        );
      }
      await pane(page).getByRole('button', { name: 'Restore' }).click();
      const meta = await storedMeta(s.host, (m) => m.nodes.ms.children.includes('gone'));
      expect(meta.nodes.tr.children).toEqual([]);
      expect(await pane(page).getByText('In Trash.').count()).toBe(0);
    }));

  test('synopsis and notes write as typed, choices and the check box on change', () =>
    withInspector(async (s) => {
      const { page } = s;
      await page.locator('#insp-syn').press('End');
      await page.locator('#insp-syn').pressSequentially(' Wind.');
      await page.locator('#insp-notes').pressSequentially('Check the tide tables.');
      await page.locator('#insp-label').selectOption({ label: 'No label' });
      await page.locator('#insp-status').selectOption({ label: 'First Draft' });
      await page.locator('#insp-include').uncheck();
      expect(await page.locator('#insp-label').inputValue()).toBe('');
      const meta = await storedMeta(s.host, (m) => fields(m, 's1').include === false);
      const { synopsis, notes, label, status } = fields(meta, 's1');
      expect({ synopsis, notes, label, status }).toEqual({
        synopsis: 'At dusk. Wind.',
        notes: 'Check the tide tables.',
        label: null,
        status: 's2',
      });
      expect(await row(page, 'Arrival').locator('.dot').count()).toBe(0);
    }));

  test('keywords: a comma or Enter adds a trimmed word, a duplicate only empties the field, other capitals are a new word; chips remove', () =>
    withInspector(async (s) => {
      const { page } = s;
      const field = page.locator('#insp-kw');
      const chips = () => pane(page).locator('.chip').allInnerTexts();
      await field.pressSequentially('  tide ,');
      expect(await chips()).toEqual(['salt', 'tide']);
      expect(await field.inputValue()).toBe('');
      await field.pressSequentially('salt');
      await field.press('Enter');
      expect(await chips()).toEqual(['salt', 'tide']);
      expect(await field.inputValue()).toBe('');
      await field.pressSequentially('Salt');
      await page.locator('#insp-notes').focus();
      expect(await chips()).toEqual(['salt', 'tide', 'Salt']);
      await pane(page).getByRole('button', { name: 'Remove keyword salt', exact: true }).click();
      expect(await chips()).toEqual(['tide', 'Salt']);
      await storedMeta(s.host, (m) => fields(m, 's1').keywords.join() === 'tide,Salt');
    }));

  test('the document target: empty at 0 with no meter; 800 on 1,000 words is a full bar in the success colour', () =>
    withInspector(async (s) => {
      const { page } = s;
      await row(page, 'Thousand').click();
      const target = page.locator('#insp-target');
      expect(await target.inputValue()).toBe('');
      expect(await target.getAttribute('placeholder')).toBe('None');
      expect(await page.getByRole('meter').count()).toBe(0);
      await target.fill('800');
      await target.press('Tab');
      const meter = page.getByRole('meter', { name: 'Document target progress' });
      expect([await meter.getAttribute('aria-valuemax'), await meter.getAttribute('aria-valuenow')]).toEqual([
        '800',
        '1000',
      ]);
      const fill = await meter
        .locator('.fill')
        .evaluate((el) => [
          getComputedStyle(el).backgroundColor,
          el.getBoundingClientRect().width === el.parentElement!.getBoundingClientRect().width,
        ]);
      expect(fill).toEqual(['rgb(63, 138, 99)', true]);
      expect(await pane(page).getByText('1,000 of 800 · 100%').isVisible()).toBe(true);
      await target.fill('2500');
      await target.press('Tab');
      expect(await pane(page).getByText('1,000 of 2,500 · 40%').isVisible()).toBe(true);
      expect(await meter.locator('.fill').evaluate((el) => getComputedStyle(el).backgroundColor)).toBe(
        'rgb(168, 18, 106)',
      );
      await target.fill('');
      await target.press('Tab');
      expect(await page.getByRole('meter').count()).toBe(0);
      // A number below 0 is stored as 0, and the field shows what is stored.
      await target.fill('-50');
      await target.press('Tab');
      expect(await target.inputValue()).toBe('');
      const meta = await storedMeta(s.host, (m) => fields(m, 's2').target === 0 && fields(m, 's2').modified > 1);
      expect(fields(meta, 's2').target).toBe(0);
    }));

  test('snapshots: newest first by title or date, one open at a time with its preview; take, restore and delete', () =>
    withInspector(async (s) => {
      const { page, host } = s;
      const list = () => pane(page).locator('.snaps li > button').allInnerTexts();
      const when = new Date(EARLIER + 3_600_000).toLocaleString('en-US', {
        month: 'short',
        day: 'numeric',
        hour: 'numeric',
        minute: '2-digit',
      });
      expect((await list()).map((t) => t.replace(/\s+/g, ' '))).toEqual([
        `${when} 3 w`.replace(/\s+/g, ' '),
        'First pass 0 w',
      ]);
      const rows = pane(page).locator('.snaps li > button');
      await rows.nth(0).click();
      expect(await pane(page).locator('.preview').innerText()).toBe('older words here');
      await rows.nth(1).click();
      expect([
        await rows.nth(0).getAttribute('aria-expanded'),
        await rows.nth(1).getAttribute('aria-expanded'),
      ]).toEqual(['false', 'true']);
      expect(await pane(page).locator('.preview').innerText()).toBe('(empty)');
      await rows.nth(1).click();
      expect(await pane(page).locator('.preview').count()).toBe(0);

      await pane(page).getByRole('button', { name: 'Take snapshot' }).click();
      expect(await list()).toHaveLength(3);
      // Restoring the older text keeps the current one as "Before restoring", at the top.
      await rows.nth(1).click();
      await pane(page).getByRole('button', { name: 'Restore', exact: true }).click();
      expect(await pane(page).locator('.preview').count()).toBe(0);
      expect((await list())[0]).toMatch(/^Before restoring\s+4 w$/);
      const doc = join(projectDir(host), 'docs', 's1.json');
      await expect
        .poll(() => (existsSync(doc) ? JSON.parse(readFileSync(doc, 'utf8')).html : ''), { timeout: 8000 })
        .toBe('<p>older words here</p>');
      await rows.nth(0).click();
      await pane(page).getByRole('button', { name: 'Delete' }).click();
      expect(await list()).toHaveLength(3);
      const snapsFile = join(projectDir(host), 'snaps', 's1.json');
      const titles = () =>
        (JSON.parse(readFileSync(snapsFile, 'utf8')).list as { title: string }[]).map((e) => e.title);
      await expect.poll(titles, { timeout: 8000 }).toEqual(['', '', 'First pass']);
      // Another item closes any open snapshot.
      await rows.nth(0).click();
      await row(page, 'Thousand').click();
      await row(page, 'Arrival').click();
      expect(await pane(page).locator('.preview').count()).toBe(0);
    }));
});

describe('Project tab', () => {
  test('title and author commit trimmed on Enter or leaving the field; an empty title is "Untitled"', () =>
    withInspector(async (s) => {
      const { page } = s;
      await projectTab(page);
      const title = page.locator('#proj-title');
      expect(await title.inputValue()).toBe('Seeded');
      await title.fill('  The Salt Road  ');
      await title.press('Enter');
      await expect.poll(() => page.getByRole('heading', { level: 1 }).textContent()).toBe('The Salt Road · Larkpage');
      expect(await title.inputValue()).toBe('The Salt Road');
      const author = page.locator('#proj-author');
      expect(await author.getAttribute('placeholder')).toBe('Your name as it appears on the manuscript');
      await author.fill(' Wenn Tobin ');
      await title.focus();
      await title.fill('   ');
      await author.focus();
      expect(await title.inputValue()).toBe('Untitled');
      const meta = await storedMeta(s.host, (m) => m.title === 'Untitled');
      expect(meta.author).toBe('Wenn Tobin');
    }));

  test('targets store numbers (0 when empty, never below 0); the deadline line; today’s words and their reset', () =>
    withInspector(
      async (s) => {
        const { page } = s;
        await projectTab(page);
        const plan = () => pane(page).locator('.plan').innerText();
        expect(await pane(page).locator('.plan').count()).toBe(0);
        expect(await pane(page).locator('.today').innerText()).toBe(
          'Today you’ve written 600 words. Reset today’s count',
        );
        // 1,004 words written against 5,000: 3,996 to go, all of it today.
        await page.locator('#t-deadline').fill(today());
        expect(await plan()).toBe('3,996 words to go. That’s about 3,996 a day for 1 day.');
        await page.locator('#t-deadline').fill('2020-01-01');
        expect(await plan()).toBe('3,996 words to go. That’s about 3,996 a day for 1 day.');
        const later = new Date(Date.now() + 3 * 86_400_000).toISOString().slice(0, 10);
        await page.locator('#t-deadline').fill(later);
        expect(await plan()).toBe('3,996 words to go. That’s about 1,332 a day for 3 days.');
        await page.locator('#t-draft').fill('-20');
        await page.locator('#t-draft').press('Tab');
        expect(await plan()).toBe('0 words to go. That’s about 0 a day for 3 days.');
        await page.locator('#t-draft').fill('-5');
        await page.locator('#t-draft').press('Tab');
        expect(await page.locator('#t-draft').inputValue()).toBe('0');
        await page.locator('#t-session').fill('');
        await page.locator('#t-session').press('Tab');
        await pane(page).getByRole('button', { name: 'Reset today’s count' }).click();
        expect(await pane(page).locator('.today').innerText()).toBe(
          'Today you’ve written 0 words. Reset today’s count',
        );
        expect(await page.getByRole('button', { name: 'Word targets' }).innerText()).toContain('0\ntoday');
        const meta = (await storedMeta(
          s.host,
          (m) => (m as unknown as { session: { start: number } }).session.start === 1004,
        )) as unknown as {
          targets: object;
          session: object;
        };
        expect(meta.targets).toEqual({ draft: 0, session: 0, deadline: later });
        expect(meta.session).toEqual({ date: today(), start: 1004 });
        await page.locator('#t-deadline').fill('');
        expect(await pane(page).locator('.plan').count()).toBe(0);
      },
      {},
      { session: { date: today(), start: 404 } },
    ));

  test('labels: colour and name edits; removing one clears it everywhere without touching “modified”; added colours cycle by position', () =>
    withInspector(async (s) => {
      const { page } = s;
      await projectTab(page);
      const names = () =>
        pane(page)
          .getByRole('textbox', { name: 'Label name' })
          .evaluateAll((els) => els.map((e) => (e as HTMLInputElement).value));
      await pane(page).getByRole('button', { name: 'Add label' }).click();
      expect(
        await pane(page)
          .getByRole('button', { name: 'Color for New label' })
          .or(pane(page).getByLabel('Color for New label'))
          .inputValue(),
      ).toBe('#a26a8f');
      await pane(page).getByLabel('Color for Concept').fill('#123abc');
      const name = pane(page).getByRole('textbox', { name: 'Label name' }).first();
      await name.fill('   ');
      await name.press('Enter');
      expect(await names()).toEqual(['Label', 'Chapter', 'Scene', 'New label']);
      for (let i = 0; i < 4; i++) {
        await pane(page).getByRole('button', { name: 'Add label' }).click();
        // Ids are the time in base 36: keep two adds a millisecond apart at least.
        await page.waitForTimeout(5);
      }
      const colours = await pane(page)
        .locator('input[type="color"]')
        .evaluateAll((els) => els.map((e) => (e as HTMLInputElement).value));
      expect(colours).toEqual(['#123abc', '#4f7cac', '#5d9a83', '#a26a8f', '#7a8fb0', '#b8613f', '#6b8e3a', '#4f7cac']);
      await pane(page).getByRole('button', { name: 'Remove label Scene' }).click();
      expect(await row(page, 'Arrival').locator('.dot').count()).toBe(0);
      await page.getByRole('tab', { name: 'Cards' }).click();
      expect(await page.locator('li.card .dot').count()).toBe(0);
      await page.getByRole('tab', { name: 'Outline' }).click();
      await row(page, 'Chapter One').click();
      expect(await page.getByRole('table').locator('.dot').count()).toBe(0);
      const meta = await storedMeta(
        s.host,
        (m) => !(m as unknown as { labels: { id: string }[] }).labels.some((l) => l.id === 'l3'),
      );
      expect([
        fields(meta, 's1').label,
        fields(meta, 's2').label,
        fields(meta, 's1').modified,
        fields(meta, 'ch1').label,
      ]).toEqual([null, null, 1, 'l2']);
      const labels = (meta as unknown as { labels: { id: string; name: string; color: string }[] }).labels;
      expect(labels.slice(0, 3)).toEqual([
        { id: 'l1', name: 'Label', color: '#123abc' },
        { id: 'l2', name: 'Chapter', color: '#4f7cac' },
        { id: labels[2].id, name: 'New label', color: '#a26a8f' },
      ]);
    }));
});

describe('looks', () => {
  test.each(['light', 'dark'] as const)('both tabs in the %s scheme', (colorScheme) =>
    withInspector(
      async ({ page }) => {
        await page.locator('#insp-target').fill('10');
        await page.locator('#insp-target').press('Tab');
        await pane(page).locator('.snaps li > button').first().click();
        await pane(page)
          .locator('.body')
          .evaluate((el) => el.scrollTo(0, 200));
        await page.screenshot({ path: join(artifacts, `inspector-document-${colorScheme}.png`) });
        await projectTab(page);
        await page.locator('#t-deadline').fill('2030-01-01');
        await page.screenshot({ path: join(artifacts, `inspector-project-${colorScheme}.png`) });
      },
      { colorScheme },
    ),
  );
});
