// The main screen as a writer meets it: first start, saving and its failure, panes and widths, menus, backups.
import { describe, expect, test } from 'vitest';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { artifacts, useBrowserAndHost } from './harness';
import { openSession, projectFiles, readMeta, row, storedMeta, type Session } from './shell-fixtures';

const env = useBrowserAndHost({ host: false });

const saveStatus = (page: Page) => page.locator('header [role="status"]');
const keep = async (page: Page) => {
  await page.getByRole('button', { name: 'Keep the sample' }).click();
  await expect.poll(() => saveStatus(page).textContent(), { timeout: 8000 }).toBe('Saved');
};

async function withSession(options: Parameters<typeof openSession>[1], body: (s: Session) => Promise<void>) {
  const session = await openSession(env.browser, options);
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

describe('first start', () => {
  test('shows the sample, marked "Sample" and "Not saving", with the start dialog, and writes nothing', () =>
    withSession({}, async ({ page, host }) => {
      await expect.poll(() => page.getByRole('heading', { level: 1 }).textContent()).toBe('The Salt Road · Larkpage');
      expect(await page.locator('header').getByText('Sample', { exact: true }).isVisible()).toBe(true);
      expect(await saveStatus(page).textContent()).toBe('Not saving');
      expect(await page.getByRole('dialog', { name: 'Start a project' }).isVisible()).toBe(true);
      // Renaming in the sample changes memory only.
      await row(page, 'Manuscript').focus();
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('F2');
      await page.keyboard.type('Changed');
      await page.keyboard.press('Enter');
      expect(await row(page, 'Changed').count()).toBe(1);
      // Only time shows that nothing is written: longer than the 700 ms of a meta write.
      await page.waitForTimeout(1200);
      expect(projectFiles(host)).toEqual([]);
      await page.screenshot({ path: join(artifacts, 'start-dialog.png') });
    }));
});

describe('saving', () => {
  test('a failed write shows "Not saved" and the banner; "Try again" after writes work again shows "Saved"', () =>
    withSession({}, async ({ page, host }) => {
      await keep(page);
      await host.failWrites(-1);
      await row(page, 'The notice').click();
      await expect.poll(() => saveStatus(page).textContent(), { timeout: 5000 }).toBe('Not saved');
      const banner = page.getByRole('alert');
      // The test host fails writes as a full disk does, and the banner says so.
      expect(await banner.textContent()).toContain(
        'Could not save: the disk is full. Free some space, then choose “Try again”.',
      );
      await host.failWrites(0);
      await banner.getByRole('button', { name: 'Try again' }).click();
      await expect.poll(() => saveStatus(page).textContent(), { timeout: 8000 }).toBe('Saved');
      expect(await page.getByRole('alert').count()).toBe(0);
      const meta = await storedMeta(host, (m) => m.ui?.selected !== undefined);
      expect(meta.nodes[meta.ui!.selected!].title).toBe('The notice');
    }));
});

describe('panes and widths', () => {
  const panes = async (page: Page) => ({
    binder: await page.getByRole('region', { name: 'Binder' }).isVisible(),
    inspector: await page.getByRole('region', { name: 'Inspector' }).isVisible(),
  });

  test('narrow at 800 px hides both panes; the Binder opens as an overlay that a pick or its veil closes; wide shows both again', () =>
    withSession({ viewport: { width: 800, height: 800 } }, async ({ page }) => {
      await keep(page);
      await expect.poll(() => panes(page)).toEqual({ binder: false, inspector: false });
      const toggle = page.getByRole('button', { name: 'Show Binder' });
      expect(await toggle.getAttribute('aria-pressed')).toBe('false');
      await toggle.click();
      expect(await page.getByRole('button', { name: 'Hide Binder' }).getAttribute('aria-pressed')).toBe('false');
      await page.screenshot({ path: join(artifacts, 'main-narrow-binder.png') });
      const width = async (name: string) => (await page.getByRole('region', { name }).boundingBox())?.width;
      expect(await width('Binder')).toBe(340);
      await row(page, 'Night tally').click();
      await expect.poll(() => panes(page)).toEqual({ binder: false, inspector: false });
      await page.getByRole('button', { name: 'Show Inspector' }).click();
      expect(await width('Inspector')).toBe(340);
      await page.getByRole('button', { name: 'Close Inspector' }).click({ position: { x: 20, y: 400 } });
      await expect.poll(async () => (await panes(page)).inspector).toBe(false);
      await page.setViewportSize({ width: 1200, height: 800 });
      await expect.poll(() => panes(page)).toEqual({ binder: true, inspector: true });
      expect(await page.getByRole('button', { name: 'Hide Binder' }).getAttribute('aria-pressed')).toBe('true');
      await page.getByRole('button', { name: 'Hide Inspector' }).click();
      await page.setViewportSize({ width: 800, height: 800 });
      await expect.poll(() => panes(page)).toEqual({ binder: false, inspector: false });
      await page.setViewportSize({ width: 1200, height: 800 });
      await expect.poll(() => panes(page)).toEqual({ binder: true, inspector: true });
      await page.setViewportSize({ width: 800, height: 800 });
      await expect.poll(() => panes(page)).toEqual({ binder: false, inspector: false });
      await page.screenshot({ path: join(artifacts, 'main-narrow.png') });
    }));

  test('in the narrow layout choosing a view hides the Binder but not the Inspector', () =>
    withSession({ viewport: { width: 800, height: 800 } }, async ({ page }) => {
      await keep(page);
      await page.getByRole('button', { name: 'Show Inspector' }).click();
      // The Inspector's veil covers the bar; the toggle is still reachable by keyboard.
      await page.getByRole('button', { name: 'Show Binder' }).focus();
      await page.keyboard.press('Enter');
      expect(await page.getByRole('region', { name: 'Binder' }).isVisible()).toBe(true);
      await page.keyboard.press('Alt+Digit2');
      expect(await page.getByRole('tab', { name: 'Cards' }).getAttribute('aria-selected')).toBe('true');
      expect(await page.getByRole('region', { name: 'Binder' }).count()).toBe(0);
      expect(await page.getByRole('region', { name: 'Inspector' }).isVisible()).toBe(true);
    }));

  // On software GL the real window composites a region that scrolls inside a rounded clip through
  // a shader it compiled again on a home's first starts, keeping a later start busy 0.3 s longer.
  // Text areas keep their rounded borders: one scrolls (and costs the shader) only once its text
  // overflows.
  test('no region of the layout that scrolls, in any view, is or sits inside a rounded clip; the Inspector scrolls clear of its corners', () =>
    // Low enough that the Binder's list, the page and the Inspector all scroll.
    withSession({ viewport: { width: 1320, height: 600 } }, async ({ page }) => {
      await keep(page);
      const scrolling = () =>
        page.evaluate(() => {
          const scrolls = (e: Element, s: CSSStyleDeclaration) =>
            (/auto|scroll/.test(s.overflowY) && e.scrollHeight > e.clientHeight) ||
            (/auto|scroll/.test(s.overflowX) && e.scrollWidth > e.clientWidth);
          const clips = (s: CSSStyleDeclaration) => s.overflowX !== 'visible' || s.overflowY !== 'visible';
          const rounded = (s: CSSStyleDeclaration) =>
            [s.borderTopLeftRadius, s.borderTopRightRadius, s.borderBottomLeftRadius, s.borderBottomRightRadius].some(
              (r) => parseFloat(r) > 0,
            );
          const name = (e: Element) => `${e.tagName.toLowerCase()}.${[...e.classList].join('.')}`;
          const regions: string[] = [];
          const clipped: string[] = [];
          for (const region of document.querySelectorAll('#app :not(textarea, select, input)')) {
            if (!scrolls(region, getComputedStyle(region))) continue;
            regions.push(name(region));
            for (let e: Element | null = region; e && e !== document.body; e = e.parentElement) {
              const s = getComputedStyle(e);
              if (clips(s) && rounded(s)) clipped.push(`${name(region)} in ${name(e)}`);
            }
          }
          return { regions: regions.length, clipped };
        });
      for (const [view, key, regions] of [
        ['Write', 'Alt+Digit1', 3],
        ['Cards', 'Alt+Digit2', 2],
        ['Outline', 'Alt+Digit3', 2],
      ] as const) {
        await page.keyboard.press(key);
        expect(await page.getByRole('tab', { name: view }).getAttribute('aria-selected')).toBe('true');
        const seen = await scrolling();
        expect({ view, clipped: seen.clipped }).toEqual({ view, clipped: [] });
        expect(seen.regions).toBeGreaterThanOrEqual(regions);
      }
      const inspector = page.getByRole('region', { name: 'Inspector' });
      const scroller = inspector.getByRole('tabpanel');
      const [pane, region] = [await inspector.boundingBox(), await scroller.boundingBox()];
      const radius = parseFloat(await inspector.evaluate((e) => getComputedStyle(e).borderBottomRightRadius));
      expect(pane!.y + pane!.height - (region!.y + region!.height)).toBeGreaterThanOrEqual(radius - 1);
    }));

  test('the view tabs lose their words between 821 and 1100 px and keep them wider', () =>
    withSession({ viewport: { width: 1200, height: 800 } }, async ({ page }) => {
      const write = page.getByRole('tab', { name: 'Write' });
      expect(await write.innerText()).toBe('Write');
      await page.setViewportSize({ width: 1000, height: 800 });
      await expect.poll(() => write.innerText()).toBe('');
      expect(await page.getByRole('button', { name: 'Focus mode' }).isVisible()).toBe(false);
    }));
});

describe('appearance', () => {
  test('light and dark follow the system scheme, the web view’s own controls included', async () => {
    for (const scheme of ['light', 'dark'] as const) {
      await withSession({ colorScheme: scheme }, async ({ page }) => {
        await keep(page);
        const look = await page.evaluate(() => ({
          desk: getComputedStyle(document.body).backgroundColor,
          scheme: getComputedStyle(document.documentElement).colorScheme,
        }));
        expect(look.desk).toBe(scheme === 'light' ? 'rgb(236, 239, 241)' : 'rgb(13, 12, 20)');
        expect(look.scheme).toContain('dark');
        await page.screenshot({ path: join(artifacts, `main-${scheme}.png`) });
      });
    }
  });

  test('the scheme switches live while the program runs', () =>
    withSession({}, async ({ page }) => {
      await page.emulateMedia({ colorScheme: 'dark' });
      expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgb(13, 12, 20)');
    }));
});

describe('More menu and backups', () => {
  test('the menu lists its items, closes on an outside click, and each item closes it', () =>
    withSession({}, async ({ page }) => {
      await keep(page);
      const more = page.getByRole('button', { name: 'More' });
      await more.click();
      expect(await more.getAttribute('aria-expanded')).toBe('true');
      // The menu is a part loaded on first use: until it is in, there is no item to read.
      await page.getByRole('menu', { name: 'More' }).getByRole('menuitem').first().waitFor();
      const items = await page.getByRole('menu', { name: 'More' }).getByRole('menuitem').allInnerTexts();
      expect(items.map((t) => t.replace(/\s+/g, ' ').trim())).toEqual([
        'Go to anything Ctrl K',
        'Focus mode',
        'Hide Inspector',
        'Export project backup',
        'Open a backup…',
        'Start a new project…',
      ]);
      await page.mouse.click(600, 500);
      expect(await page.getByRole('menu', { name: 'More' }).count()).toBe(0);
      await more.click();
      await page.getByRole('menuitem', { name: 'Hide Inspector' }).click();
      expect(await page.getByRole('menu', { name: 'More' }).count()).toBe(0);
      expect(await page.getByRole('region', { name: 'Inspector' }).count()).toBe(0);
      await more.click();
      await page.getByRole('menuitem', { name: 'Start a new project…' }).click();
      expect(await page.getByRole('dialog', { name: 'Start a project' }).isVisible()).toBe(true);
    }));

  test('export offers the suggested name and says "Backup exported"; cancelling shows nothing', () =>
    withSession({}, async ({ page, host }) => {
      const target = join(host.data, 'out backup.json');
      await keep(page);
      await host.answerDialog(target);
      await page.getByRole('button', { name: 'More' }).click();
      await page.getByRole('menuitem', { name: 'Export project backup' }).click();
      await expect.poll(() => page.getByRole('status').filter({ hasText: 'Backup exported' }).count()).toBe(1);
      expect((await host.lastDialog()).defaultPath).toBe('The Salt Road backup.json');
      const backup = JSON.parse(readFileSync(target, 'utf8'));
      expect(backup.meta.title).toBe('The Salt Road');
      await expect.poll(() => page.locator('.toast').count()).toBe(0);
      await page.getByRole('button', { name: 'More' }).click();
      await page.getByRole('menuitem', { name: 'Export project backup' }).click();
      // Only time shows that no message follows.
      await page.waitForTimeout(300);
      expect(await page.locator('.toast').count()).toBe(0);
    }));

  test('opening a backup replaces the project; a file that is not one shows its error and changes nothing', () =>
    withSession({}, async ({ page, host }) => {
      await keep(page);
      const good = join(host.data, 'good.json');
      const bad = join(host.data, 'bad.json');
      writeFileSync(bad, '{}');
      await host.answerDialog(good);
      await page.getByRole('button', { name: 'More' }).click();
      await page.getByRole('menuitem', { name: 'Export project backup' }).click();
      await expect.poll(() => page.locator('.toast').textContent()).toBe('Backup exported');
      const backup = JSON.parse(readFileSync(good, 'utf8'));
      backup.meta.title = 'From the backup';
      // The open document's new text ends in a heading: the editor's trailing paragraph must reach the disk.
      const shown: string = backup.meta.ui.selected;
      expect(backup.meta.nodes[shown].type).toBe('text');
      backup.contents[shown] = '<h2>From the backup</h2>';
      writeFileSync(good, JSON.stringify(backup));

      const open = async (path: string) => {
        const chooser = page.waitForEvent('filechooser');
        await page.getByRole('button', { name: 'More' }).click();
        await page.getByRole('menuitem', { name: 'Open a backup…' }).click();
        await (await chooser).setFiles(path);
      };
      await open(bad);
      await expect.poll(() => page.locator('.toast').textContent()).toBe('That file is not a Larkpage project backup.');
      expect(readMeta(host)!.title).toBe('The Salt Road');
      // The same file can be picked twice in a row.
      await open(bad);
      await open(good);
      await expect.poll(() => page.locator('.toast').textContent()).toBe('Project opened from backup');
      await expect.poll(() => page.getByRole('heading', { level: 1 }).textContent()).toBe('From the backup · Larkpage');
      await storedMeta(host, (m) => m.title === 'From the backup');
      const docFile = join(host.data, 'projects/main/docs', shown + '.json');
      await expect
        .poll(() => JSON.parse(readFileSync(docFile, 'utf8')).html, { timeout: 5000 })
        .toBe('<h2>From the backup</h2><p></p>');
    }));

  test('opening a large backup shows how far its writing has gone once it takes more than a second', () =>
    withSession({}, async ({ page, host }) => {
      await keep(page);
      const file = join(host.data, 'large.json');
      await host.answerDialog(file);
      await page.getByRole('button', { name: 'More' }).click();
      await page.getByRole('menuitem', { name: 'Export project backup' }).click();
      await expect.poll(() => page.locator('.toast').textContent()).toBe('Backup exported');
      const backup = JSON.parse(readFileSync(file, 'utf8'));
      const ms = backup.meta.draftId;
      for (let i = 0; i < 240; i++) {
        const id = 'many' + i;
        backup.meta.nodes[id] = {
          ...backup.meta.nodes[backup.meta.ui.selected],
          id,
          title: `Scene ${i}`,
          children: [],
        };
        backup.meta.nodes[ms].children.push(id);
        backup.contents[id] = `<p>Scene ${i}.</p>`;
      }
      writeFileSync(file, JSON.stringify(backup));
      // A slow disk, as ten thousand texts would make it: one write at a time, 20 ms each, so the
      // writing lasts seconds however many the page keeps in flight.
      let disk = Promise.resolve();
      await page.route('**/ipc/**', async (route) => {
        if (decodeURIComponent(route.request().url()).includes('write')) {
          const turn = disk.then(() => new Promise<void>((done) => setTimeout(done, 20)));
          disk = turn;
          await turn;
        }
        await route.continue();
      });
      const chooser = page.waitForEvent('filechooser');
      await page.getByRole('button', { name: 'More' }).click();
      await page.getByRole('menuitem', { name: 'Open a backup…' }).click();
      await (await chooser).setFiles(file);
      await expect.poll(() => saveStatus(page).textContent(), { timeout: 8000 }).toMatch(/^Saving\d{1,2}%$/);
      await page.locator('header.bar').screenshot({ path: join(artifacts, 'backup-progress.png') });
      await expect.poll(() => saveStatus(page).textContent(), { timeout: 20000 }).toBe('Saved');
    }));
});

describe('focus mode and view keys', () => {
  test('the button, Escape, Alt F and Exit turn focus mode on and off; Alt 1–3 choose views', () =>
    withSession({}, async ({ page }) => {
      await keep(page);
      const overlay = page.getByRole('dialog', { name: 'Focus mode' });
      await page.getByRole('button', { name: 'Focus mode' }).click();
      expect(await overlay.isVisible()).toBe(true);
      await page.keyboard.press('Escape');
      expect(await overlay.count()).toBe(0);
      await page.keyboard.press('Alt+Digit3');
      await page.keyboard.press('Alt+KeyF');
      expect(await overlay.isVisible()).toBe(true);
      expect(await overlay.getByText(/words · \d+ today/).isVisible()).toBe(true);
      await overlay.getByRole('button', { name: /Exit/ }).click();
      expect(await overlay.count()).toBe(0);
      expect(await page.getByRole('tab', { name: 'Outline' }).getAttribute('aria-selected')).toBe('true');
      await page.keyboard.press('Alt+Digit1');
      expect(await page.getByRole('tab', { name: 'Write' }).getAttribute('aria-selected')).toBe('true');
    }));

  // The focus-mode editor is torn down while it holds the focus and an unsaved keystroke.
  test.each([
    ['Escape', (page: Page) => page.keyboard.press('Escape')],
    ['Alt F', (page: Page) => page.keyboard.press('Alt+KeyF')],
    ['the Exit button', (page: Page) => page.getByRole('button', { name: /Exit/ }).click()],
  ])('%s leaves focus mode from the editor and keeps what was just typed', (_, leave) =>
    withSession({}, async ({ page }) => {
      await keep(page);
      await page.keyboard.press('Alt+KeyF');
      const overlay = page.getByRole('dialog', { name: 'Focus mode' });
      await expect
        .poll(() => page.evaluate(() => !!document.activeElement?.closest('[aria-label="Focus mode"] .ProseMirror')))
        .toBe(true);
      await page.keyboard.type(' Kept.');
      await leave(page);
      expect(await overlay.count()).toBe(0);
      await expect.poll(() => page.locator('.ProseMirror').first().innerText()).toMatch(/ Kept\.$/);
    }),
  );
});

describe('dialogs over a backdrop', () => {
  // Selecting a field's text with the pointer often ends outside the dialog.
  test.each<[string, (page: Page) => Promise<void>, string]>([
    ['Compile', (page) => page.getByRole('button', { name: 'Compile', exact: true }).click(), 'Your name'],
    [
      'Go to document or run a command',
      (page) => page.keyboard.press('Control+k'),
      'Jump to a document or run a command',
    ],
  ])(
    '%s stays open when a press inside it is let go on the backdrop, and closes on a click there',
    (name, open, placeholder) =>
      withSession({}, async ({ page }) => {
        await keep(page);
        await open(page);
        const dialog = page.getByRole('dialog', { name });
        const field = dialog.getByPlaceholder(placeholder);
        await field.fill('Mara Quell');
        const box = (await field.boundingBox())!;
        await page.mouse.move(box.x + box.width - 4, box.y + box.height / 2);
        await page.mouse.down();
        await page.mouse.move(4, box.y + box.height / 2, { steps: 4 });
        await page.mouse.up();
        expect(await dialog.isVisible()).toBe(true);
        expect(await field.inputValue()).toBe('Mara Quell');
        await page.mouse.click(4, 4);
        await dialog.waitFor({ state: 'detached' });
      }),
  );
});
