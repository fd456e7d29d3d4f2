// Damaged files through the test host's real files: an unreadable document at start, an import whose writes fail.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { artifacts, launchBrowser } from './harness';
import { openSession, projectDir, projectFiles, row, type Seed, type Session } from './shell-fixtures';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

async function withSession(seed: Seed, body: (s: Session) => Promise<void>) {
  const session = await openSession(browser, { seed });
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

/** Every file of the project folder with its text. */
const filesOnDisk = (s: Session) =>
  Object.fromEntries(projectFiles(s.host).map((p) => [p, readFileSync(join(projectDir(s.host), p), 'utf8')]));

const tree: Seed['top'] = [
  [
    'ms',
    'draft',
    [
      ['s1', 'text', [], { title: 'Arrival' }],
      ['s2', 'text', [], { title: 'Storm' }],
    ],
  ],
  ['rs', 'research'],
  ['tr', 'trash'],
];

describe('a document file that cannot be read', () => {
  test('is kept aside, the writer is told where, and typing into the document leaves it alone', () =>
    withSession(
      { top: tree, selected: 's1', texts: { s2: '<p>Calm.</p>' }, files: { 'docs/s1.json': '{"html":"<p>Alpha or' } },
      async (s) => {
        const { page } = s;
        const notice = page.getByRole('status').filter({ hasText: 'could not be read' });
        await expect
          .poll(() => notice.textContent())
          .toMatch(
            /The text of “Arrival” could not be read, so it opens empty; its file is kept as projects\/main\/docs\/s1\.json\.unreadable-\d+\./,
          );
        const kept = projectFiles(s.host).filter((p) => p.startsWith('docs/s1.json.unreadable-'));
        expect(kept).toHaveLength(1);
        expect(readFileSync(join(projectDir(s.host), kept[0]), 'utf8')).toBe('{"html":"<p>Alpha or');
        await page.screenshot({ path: join(artifacts, 'unreadable-document.png') });

        await page.locator('.ProseMirror').click();
        await page.keyboard.type('Beta');
        await expect.poll(() => filesOnDisk(s)['docs/s1.json'], { timeout: 5000 }).toBe('{"html":"<p>Beta</p>"}');
        expect(readFileSync(join(projectDir(s.host), kept[0]), 'utf8')).toBe('{"html":"<p>Alpha or');
        await notice.getByRole('button', { name: 'Dismiss' }).click();
        expect(await notice.count()).toBe(0);
      },
    ));
});

describe('opening a backup whose writes fail', () => {
  test('leaves the project on disk and on screen as it was, says so, and opens once the disk takes it', () =>
    withSession(
      { top: tree, selected: 's2', meta: { title: 'Mine' }, texts: { s1: '<p>Mine one.</p>', s2: '<p>Mine two.</p>' } },
      async (s) => {
        const { page, host } = s;
        const long = 'é'.repeat(300);
        const backup = {
          meta: {
            title: 'From backup',
            nodes: {
              ms: { id: 'ms', type: 'draft', title: 'Manuscript', children: ['b1', long] },
              rs: { id: 'rs', type: 'research', title: 'Research', children: [] },
              tr: { id: 'tr', type: 'trash', title: 'Trash', children: [] },
              b1: { id: 'b1', type: 'text', title: 'Backed up', children: [] },
              [long]: { id: long, type: 'text', title: 'Long id', children: [] },
            },
            top: ['ms', 'rs', 'tr'],
            draftId: 'ms',
            researchId: 'rs',
            trashId: 'tr',
          },
          contents: { b1: '<p>From the backup.</p>', [long]: '<p>Long.</p>' },
          snaps: {},
        };
        const file = join(host.data, 'backup.json');
        writeFileSync(file, JSON.stringify(backup));
        const open = async () => {
          const chooser = page.waitForEvent('filechooser');
          await page.getByRole('button', { name: 'More' }).click();
          await page.getByRole('menuitem', { name: 'Open a backup…' }).click();
          await (await chooser).setFiles(file);
        };
        const before = filesOnDisk(s);
        const toasts: string[] = [];
        await page.exposeFunction('__sawToast', (t: string) => toasts.push(t));
        await page.evaluate(() => {
          new MutationObserver(() => {
            const t = document.querySelector('.toast')?.textContent;
            if (t) (window as unknown as { __sawToast: (t: string) => void }).__sawToast(t);
          }).observe(document.body, { subtree: true, childList: true, characterData: true });
        });

        await host.failWrites(2);
        await open();
        await expect
          .poll(() => page.locator('.toast').textContent())
          .toBe('Could not write that project to disk; the previous one is kept as it was.');
        expect(filesOnDisk(s)).toEqual(before);
        expect(await row(page, 'Storm').getAttribute('aria-selected')).toBe('true');
        expect(toasts).not.toContain('Project opened from backup');

        await host.failWrites(0);
        await open();
        await expect.poll(() => page.locator('.toast').textContent()).toBe('Project opened from backup');
        await row(page, 'Long id').waitFor();
        const after = filesOnDisk(s);
        expect(JSON.parse(after['project.json']).title).toBe('From backup');
        expect(
          Object.keys(after)
            .filter((p) => p.startsWith('docs/'))
            .sort(),
        ).toEqual([expect.stringMatching(/^docs\/(%C3%A9){20}~[0-9a-f]{64}\.json$/), 'docs/b1.json']);
        expect(Object.keys(after).some((p) => p.includes('.replace-'))).toBe(false);
        // And it opens again from those files.
        await page.reload();
        await row(page, 'Long id').click();
        await expect.poll(() => page.locator('.ProseMirror').textContent()).toBe('Long.');
      },
    ));
});
