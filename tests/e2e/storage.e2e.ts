// The project on disk through the host: when a change reaches the files, and a backup's round trip.
import { describe, expect, test } from 'vitest';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { caretToEnd, useBrowserAndHost } from './harness';
import { openSession, projectDir, row, storedMeta, type Seed, type Session } from './shell-fixtures';

const env = useBrowserAndHost({ host: false });

async function withSession(seed: Seed, body: (s: Session) => Promise<void>) {
  const session = await openSession(env.browser, { seed });
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

const fileText = (session: Session, path: string) => {
  const file = join(projectDir(session.host), path);
  return existsSync(file) ? readFileSync(file, 'utf8') : null;
};

/** Every record of a folder of the project (docs or snaps) by id. */
function records(session: Session, folder: string): Record<string, unknown> {
  const dir = join(projectDir(session.host), folder);
  const out: Record<string, unknown> = {};
  for (const name of readdirSync(dir)
    .filter((n) => n.endsWith('.json'))
    .sort()) {
    out[name.slice(0, -'.json'.length)] = JSON.parse(readFileSync(join(dir, name), 'utf8'));
  }
  return out;
}

const toast = (page: Page) => page.locator('.toast');
const EDITOR_PAUSE_MS = 300;

describe('when changes reach the disk', () => {
  test('a text change writes project.json 700 ms and the document 900 ms after the editor hands it over', () =>
    withSession(
      {
        top: [
          ['ms', 'draft', [['s1', 'text']]],
          ['rs', 'research'],
          ['tr', 'trash'],
        ],
        selected: 's1',
        texts: { s1: '<p>One.</p>' },
      },
      async (s) => {
        const { page } = s;
        await page.locator('.ProseMirror').click();
        await caretToEnd(page);
        const metaBefore = fileText(s, 'project.json');
        await page.keyboard.type(' Two');
        const typed = Date.now();
        let metaAt = 0;
        let docAt = 0;
        while ((!metaAt || !docAt) && Date.now() - typed < 5000) {
          if (!metaAt && fileText(s, 'project.json') !== metaBefore) metaAt = Date.now();
          if (!docAt && fileText(s, 'docs/s1.json')?.includes('Two')) docAt = Date.now();
          await new Promise((r) => setTimeout(r, 10));
        }
        expect(JSON.parse(fileText(s, 'docs/s1.json')!)).toEqual({ html: '<p>One. Two</p>' });
        expect(JSON.parse(fileText(s, 'project.json')!).nodes.s1.words).toBe(2);
        // Only lower bounds: a busy machine may write later, never sooner. A stalled page fires both
        // timers together, so the gap between them is left to the fake-timer unit test.
        expect(metaAt - typed).toBeGreaterThanOrEqual(EDITOR_PAUSE_MS + 700 - 60);
        expect(docAt - typed).toBeGreaterThanOrEqual(EDITOR_PAUSE_MS + 900 - 60);
      },
    ));
});

describe('the flush before the window closes', () => {
  test('hands over the text typed a moment ago and writes it with the meta before it answers', () =>
    withSession(
      {
        top: [
          ['ms', 'draft', [['s1', 'text']]],
          ['rs', 'research'],
          ['tr', 'trash'],
        ],
        selected: 's1',
        texts: { s1: '<p>One.</p>' },
      },
      async (s) => {
        const { page } = s;
        await page.locator('.ProseMirror').click();
        await page.keyboard.press('Control+End');
        await page.keyboard.type(' Two');
        // Still inside the editor's pause: nothing of it is anywhere but the editor.
        const answer = await page.evaluate(() =>
          (window as unknown as { __larkpageFlush: () => Promise<boolean> }).__larkpageFlush(),
        );
        expect(answer).toBe(true);
        expect(JSON.parse(fileText(s, 'docs/s1.json')!)).toEqual({ html: '<p>One. Two</p>' });
        expect(JSON.parse(fileText(s, 'project.json')!).nodes.s1.words).toBe(2);
        await expect.poll(() => page.locator('.save').textContent()).toContain('Saved');
      },
    ));
});

describe('backups', () => {
  const snapshot = { at: 1_700_000_000_000, title: 'Before the storm', html: '<p>Old text.</p>' };
  const seed: Seed = {
    top: [
      [
        'ms',
        'draft',
        [
          [
            'ch',
            'folder',
            [
              [
                's1',
                'text',
                [],
                {
                  title: 'Arrival',
                  label: 'l1',
                  status: 's2',
                  keywords: ['sea'],
                  target: 1200,
                  synopsis: 'She lands.',
                },
              ],
              ['s2', 'text', [], { title: 'Storm' }],
            ],
            { title: 'Chapter One', label: 'l2', target: 5000 },
          ],
        ],
        { title: 'Manuscript' },
      ],
      ['rs', 'research', [['note', 'text', [], { title: 'Facts', include: false }]], { title: 'Research' }],
      ['tr', 'trash', [], { title: 'Trash' }],
    ],
    selected: 's2',
    meta: {
      title: 'Round trip',
      labels: [
        { id: 'l1', name: 'Plot', color: '#123456' },
        { id: 'l2', name: 'Arc', color: '#654321' },
      ],
      statuses: [
        { id: 's1', name: 'Raw' },
        { id: 's2', name: 'Done' },
      ],
      targets: { draft: 50_000, session: 800, deadline: '2027-03-01' },
    },
    texts: { s1: '<p>First <em>scene</em>.</p>', s2: '<p>Second.</p>', note: '<p>Facts.</p>' },
    snaps: { s1: [snapshot] },
  };

  test('export, change, then import gives back the tree, texts, snapshots, labels, targets and selection', () =>
    withSession(seed, async (s) => {
      const { page, host } = s;
      const file = join(host.data, 'round trip.json');
      await host.answerDialog(file);
      await page.getByRole('button', { name: 'More' }).click();
      await page.getByRole('menuitem', { name: 'Export project backup' }).click();
      await expect.poll(() => toast(page).textContent()).toBe('Backup exported');

      // Change the project: another title, another selection.
      await row(page, 'Arrival').click();
      await page.keyboard.press('F2');
      await page.keyboard.type('Renamed');
      await page.keyboard.press('Enter');
      await storedMeta(host, (m) => m.nodes.s1.title === 'Renamed' && m.ui?.selected === 's1');

      const chooser = page.waitForEvent('filechooser');
      await page.getByRole('button', { name: 'More' }).click();
      await page.getByRole('menuitem', { name: 'Open a backup…' }).click();
      await (await chooser).setFiles(file);
      await expect.poll(() => toast(page).textContent()).toBe('Project opened from backup');
      const meta = (await storedMeta(host, (m) => m.nodes.s1?.title === 'Arrival')) as unknown as Record<string, any>;

      expect(meta.title).toBe('Round trip');
      expect(meta.top).toEqual(['ms', 'rs', 'tr']);
      expect(meta.nodes.ms.children).toEqual(['ch']);
      expect(meta.nodes.ch.children).toEqual(['s1', 's2']);
      expect(meta.nodes.rs.children).toEqual(['note']);
      expect(meta.nodes.s1).toMatchObject({
        label: 'l1',
        status: 's2',
        keywords: ['sea'],
        target: 1200,
        synopsis: 'She lands.',
      });
      expect(meta.nodes.ch).toMatchObject({ title: 'Chapter One', label: 'l2', target: 5000 });
      expect(meta.nodes.note.include).toBe(false);
      expect(meta.labels).toEqual(seed.meta!.labels);
      expect(meta.statuses).toEqual(seed.meta!.statuses);
      expect(meta.targets).toEqual(seed.meta!.targets);
      expect(meta.ui).toEqual({ selected: 's2' });
      expect(await row(page, 'Storm').getAttribute('aria-selected')).toBe('true');

      await expect
        .poll(() => records(s, 'docs'))
        .toMatchObject({
          s1: { html: '<p>First <em>scene</em>.</p>' },
          s2: { html: '<p>Second.</p>' },
          note: { html: '<p>Facts.</p>' },
        });
      expect(records(s, 'snaps')).toEqual({ s1: { list: [snapshot] } });
    }));
});
