// The Binder on a small seeded project: tree, menus, renaming, keys, drag and drop, the foot buttons.
import { describe, expect, test } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { useBrowserAndHost } from './harness';
import {
  childTitles,
  openSession,
  readMeta,
  row,
  shownRows,
  storedMeta,
  tree,
  type Seed,
  type Session,
  type StoredMeta,
} from './shell-fixtures';

const env = useBrowserAndHost({ host: false });

const seed: Seed = {
  top: [
    [
      'ms',
      'draft',
      [
        [
          'ch1',
          'folder',
          [
            ['s1', 'text'],
            ['s2', 'text'],
            ['s3', 'text'],
          ],
        ],
        ['ch2', 'folder', [['deep', 'folder', [['deeper', 'text']]]]],
      ],
      { title: 'Manuscript' },
    ],
    ['rs', 'research', [['note', 'text', [], { include: false }]], { title: 'Research' }],
    ['tr', 'trash', [], { title: 'Trash' }],
    ['loose', 'folder'],
  ],
  selected: 's2',
};

async function withBinder(body: (s: Session) => Promise<void>) {
  const session = await openSession(env.browser, { seed });
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

const menuOf = (page: Page) => page.getByRole('menu', { name: /^Actions for / });
const openMenu = async (page: Page, title: string) => {
  await row(page, title)
    .getByRole('button', { name: `Actions for ${title}` })
    .click();
  // The menu is a part loaded on first use: until it is in, there is no item to read.
  await menuOf(page).getByRole('menuitem').first().waitFor();
  return menuOf(page);
};
const toast = (page: Page) => page.locator('.toast');
/** Waits for the meta write that follows a change and returns it. */
const settled = (s: Session, check: (m: StoredMeta) => boolean) => storedMeta(s.host, check);
const focusedRow = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('aria-label'));
const selectedRows = (page: Page) =>
  tree(page)
    .locator('[role="treeitem"][aria-selected="true"]')
    .evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));

describe('tree', () => {
  test('opens depths 0 and 1, marks levels and expansion, and puts only the selected row in the tab order', () =>
    withBinder(async ({ page }) => {
      expect(await shownRows(page)).toEqual([
        'Manuscript@1',
        'ch1@2',
        's1@3',
        's2@3',
        's3@3',
        'ch2@2',
        'deep@3',
        'Research@1',
        'note@2',
        'Trash@1',
        'loose@1',
      ]);
      expect(await row(page, 'Manuscript').getAttribute('aria-expanded')).toBe('true');
      expect(await row(page, 'deep').getAttribute('aria-expanded')).toBe('false');
      expect(await row(page, 's1').getAttribute('aria-expanded')).toBeNull();
      const tabbable = await tree(page)
        .locator('[role="treeitem"][tabindex="0"]')
        .evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
      expect(tabbable).toEqual(['s2']);
      // The toggle flips without selecting.
      await row(page, 'deep').getByRole('button', { name: 'Expand' }).click();
      expect(await row(page, 'deeper').count()).toBe(1);
      expect(await selectedRows(page)).toEqual(['s2']);
    }));
});

describe('root rows', () => {
  test('Trash offers only "Empty Trash", Research a disabled "Rename", Manuscript renames only through its menu', () =>
    withBinder(async (s) => {
      const { page } = s;
      expect(await (await openMenu(page, 'Trash')).getByRole('menuitem').allInnerTexts()).toEqual(['Empty Trash']);
      const research = await openMenu(page, 'Research');
      expect(await research.getByRole('menuitem').allInnerTexts()).toEqual(['Rename']);
      expect(await research.getByRole('menuitem', { name: 'Rename' }).isDisabled()).toBe(true);
      await page.keyboard.press('Escape');
      await row(page, 'Manuscript').click();
      for (const key of ['Enter', 'F2']) {
        await page.keyboard.press(key);
        expect(await page.getByRole('textbox', { name: 'Name' }).count()).toBe(0);
      }
      await row(page, 'Manuscript').locator('.line').dblclick();
      expect(await page.getByRole('textbox', { name: 'Name' }).count()).toBe(0);
      await (await openMenu(page, 'Manuscript')).getByRole('menuitem', { name: 'Rename' }).click();
      await page.keyboard.type('Book');
      await page.keyboard.press('Enter');
      expect((await settled(s, (m) => m.nodes.ms.title === 'Book')).nodes.ms.title).toBe('Book');
    }));
});

describe('renaming in place', () => {
  test('the field opens focused with all text selected; Enter commits trimmed text, blanks keep the title, Escape cancels, blur commits', () =>
    withBinder(async (s) => {
      const { page } = s;
      const field = page.getByRole('textbox', { name: 'Name' });
      await row(page, 's1').locator('.line').dblclick();
      expect(
        await field.evaluate((el: HTMLInputElement) => [
          document.activeElement === el,
          el.selectionStart,
          el.selectionEnd,
        ]),
      ).toEqual([true, 0, 2]);
      await page.keyboard.type('  Opening  ');
      // The Enter that ends an input method's composition leaves the name being typed.
      await page.evaluate(() =>
        document.activeElement!.dispatchEvent(
          new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true, cancelable: true }),
        ),
      );
      expect(await page.evaluate(() => document.activeElement?.tagName)).toBe('INPUT');
      await page.keyboard.press('Enter');
      expect(await focusedRow(page)).toBe('Opening');
      await page.keyboard.press('F2');
      await page.keyboard.type('   ');
      await page.keyboard.press('Enter');
      await page.keyboard.press('F2');
      await page.keyboard.type('Dropped');
      await page.keyboard.press('Escape');
      expect(await row(page, 'Opening').count()).toBe(1);
      await row(page, 's3').locator('.line').dblclick();
      await page.keyboard.type('Blurred');
      await row(page, 'loose').click();
      const meta = await settled(s, (m) => m.nodes.s3.title === 'Blurred');
      expect(childTitles(meta, 'ch1')).toEqual(['Opening', 's2', 'Blurred']);
    }));
});

describe('keyboard', () => {
  test('arrows move, open and close; Delete trashes (not roots, not in the Trash); Alt+ArrowUp twice restores the order', () =>
    withBinder(async (s) => {
      const { page } = s;
      await row(page, 's1').focus();
      await page.keyboard.press('ArrowDown');
      expect([await focusedRow(page), ...(await selectedRows(page))]).toEqual(['s2', 's2']);
      await page.keyboard.press('ArrowLeft');
      expect(await focusedRow(page)).toBe('ch1');
      await page.keyboard.press('ArrowLeft');
      expect(await row(page, 's1').count()).toBe(0);
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      expect(await focusedRow(page)).toBe('s1');

      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Delete');
      await expect.poll(() => toast(page).textContent()).toBe('Moved to Trash');
      expect([await focusedRow(page), ...(await selectedRows(page))]).toEqual(['s3', 's3']);
      await row(page, 's2').focus();
      await page.keyboard.press('Delete');
      await row(page, 'Trash').focus();
      await page.keyboard.press('Delete');

      // ch1 is now [s1, s3].
      await row(page, 's3').focus();
      await page.keyboard.press('Alt+ArrowUp');
      expect(await focusedRow(page)).toBe('s1');
      let meta = await settled(s, (m) => m.nodes.ch1.children[0] === 's3');
      expect(childTitles(meta, 'tr')).toEqual(['s2']);
      await page.keyboard.press('Alt+ArrowUp');
      expect(await focusedRow(page)).toBe('s3');
      meta = await settled(s, (m) => m.nodes.ch1.children[0] === 's1');
      expect(childTitles(meta, 'ch1')).toEqual(['s1', 's3']);
    }));
});

describe('row menus', () => {
  test('duplicate, the four moves (menu stays open), trash and restore, then empty the Trash', () =>
    withBinder(async (s) => {
      const { page, host } = s;
      await (await openMenu(page, 's1')).getByRole('menuitem', { name: 'Duplicate' }).click();
      expect(await selectedRows(page)).toEqual(['s1 copy']);
      const menu = await openMenu(page, 's1 copy');
      await menu.getByRole('menuitem', { name: 'Move down' }).click();
      await menu.getByRole('menuitem', { name: 'Move into the item above' }).click();
      let meta = await settled(
        s,
        (m) => childTitles(m, 'ch1').join() === 's1,s2,s3' && m.nodes.s2.children.length === 1,
      );
      expect(childTitles(meta, 's2')).toEqual(['s1 copy']);
      // The new parent keeps its state: s2 sits two levels down, so it stays collapsed and the copy's menu goes with its row.
      expect(await row(page, 's2').getAttribute('aria-expanded')).toBe('false');
      expect(await menuOf(page).count()).toBe(0);
      await row(page, 's2').getByRole('button', { name: 'Expand' }).click();
      await openMenu(page, 's1 copy');
      await menu.getByRole('menuitem', { name: 'Move out a level' }).click();
      await menu.getByRole('menuitem', { name: 'Move up' }).click();
      meta = await settled(s, (m) => childTitles(m, 'ch1').join() === 's1,s1 copy,s2,s3');
      expect(await menu.isVisible()).toBe(true);

      await page.keyboard.press('Escape');
      await (await openMenu(page, 's2')).getByRole('menuitem', { name: 'Move to Trash' }).click();
      await expect.poll(() => toast(page).textContent()).toBe('Moved to Trash');
      await (await openMenu(page, 'loose')).getByRole('menuitem', { name: 'Move to Trash' }).click();
      expect(await (await openMenu(page, 's2')).getByRole('menuitem').allInnerTexts()).toEqual(['Rename', 'Restore']);
      await menuOf(page).getByRole('menuitem', { name: 'Restore' }).click();
      await expect.poll(() => toast(page).textContent()).toBe('Restored');
      // A top-level item goes back to the end of the Manuscript, not to the top level.
      await (await openMenu(page, 'loose')).getByRole('menuitem', { name: 'Restore' }).click();
      meta = await settled(s, (m) => childTitles(m, 'ms').includes('loose'));
      expect(childTitles(meta, 'ch1')).toEqual(['s1', 's1 copy', 's3', 's2']);
      expect(childTitles(meta, 'ROOT')).toEqual(['Manuscript', 'Research', 'Trash']);

      await (await openMenu(page, 'ch2')).getByRole('menuitem', { name: 'Move to Trash' }).click();
      expect(await row(page, 'Trash').innerText()).toContain('1');
      await (await openMenu(page, 'Trash')).getByRole('menuitem', { name: 'Empty Trash' }).click();
      await expect.poll(() => toast(page).textContent()).toBe('Deleted 3 items for good');
      meta = await settled(s, (m) => m.nodes.ch2 === undefined);
      expect(meta.nodes.deeper).toBeUndefined();
      await (await openMenu(page, 'Trash')).getByRole('menuitem', { name: 'Empty Trash' }).click();
      await expect.poll(() => toast(page).textContent()).toBe('Trash is already empty');
      expect(readMeta(host)!.nodes.ch1.children).toHaveLength(4);
    }));

  test('a click outside any row menu closes it; the actions button toggles it without selecting', () =>
    withBinder(async ({ page }) => {
      await openMenu(page, 's1');
      expect(await selectedRows(page)).toEqual(['s2']);
      await openMenu(page, 's3');
      expect(await menuOf(page).count()).toBe(1);
      await page.getByRole('main').click({ position: { x: 200, y: 300 } });
      expect(await menuOf(page).count()).toBe(0);
    }));

  test('an open menu moves the rows below it down, and closing it moves them back', () =>
    withBinder(async ({ page }) => {
      const top = (title: string) => row(page, title).evaluate((el) => el.getBoundingClientRect().top);
      const before = await top('s2');
      const menu = await openMenu(page, 's1');
      const bottom = await menu.evaluate((el) => el.getBoundingClientRect().bottom);
      await expect.poll(() => top('s2')).toBeGreaterThanOrEqual(bottom);
      await page.keyboard.press('Escape');
      await expect.poll(() => top('s2')).toBe(before);
    }));
});

describe('drag and drop', () => {
  const drop = async (page: Page, from: string, onto: string, share: number) => {
    const target = row(page, onto).locator('.line');
    const box = (await target.boundingBox())!;
    await row(page, from)
      .locator('.line')
      .dragTo(target, { targetPosition: { x: box.width / 2, y: box.height * share } });
  };
  /** Drags one row over a point of another with synthetic events; gives the hint drawn and whether the drop was accepted. */
  const hintOver = (page: Page, from: string, over: string, share: number) =>
    page.evaluate(
      ([from, over, share]) => {
        const line = (title: string) => document.querySelector(`[role="treeitem"][aria-label="${title}"] > .line`)!;
        const data = new DataTransfer();
        line(from).dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: data }));
        const target = line(over);
        const box = target.getBoundingClientRect();
        const event = new DragEvent('dragover', {
          bubbles: true,
          cancelable: true,
          dataTransfer: data,
          clientX: box.x + box.width / 2,
          clientY: box.y + box.height * share,
        });
        target.dispatchEvent(event);
        return new Promise<{ hint: string | null; accepted: boolean }>((done) =>
          requestAnimationFrame(() => {
            const hint = ['hint-inside', 'hint-before', 'hint-after'].find((c) => target.classList.contains(c)) ?? null;
            line(from).dispatchEvent(new DragEvent('dragend', { bubbles: true, dataTransfer: data }));
            done({ hint, accepted: event.defaultPrevented });
          }),
        );
      },
      [from, over, share] as const,
    );

  test('upper part of a top-level folder: before it at the top level; any part of a root: inside, at the end', () =>
    withBinder(async (s) => {
      const { page } = s;
      await drop(page, 's1', 'loose', 0.1);
      let meta = await settled(s, (m) => m.top.includes('s1'));
      expect(childTitles(meta, 'ROOT')).toEqual(['Manuscript', 'Research', 'Trash', 's1', 'loose']);
      await drop(page, 's1', 'Research', 0.05);
      meta = await settled(s, (m) => m.nodes.rs.children.includes('s1'));
      expect(childTitles(meta, 'rs')).toEqual(['note', 's1']);
      expect(await selectedRows(page)).toEqual(['s2']);
    }));

  test('over its own middle or a descendant there is no hint and nothing moves; its own edges leave it in place', () =>
    withBinder(async (s) => {
      const { page } = s;
      const refused = { hint: null, accepted: false };
      expect(await hintOver(page, 'ch1', 'ch1', 0.5)).toEqual(refused);
      expect(await hintOver(page, 'ch1', 's2', 0.1)).toEqual(refused);
      expect(await hintOver(page, 'ch1', 's2', 0.9)).toEqual(refused);
      expect(await hintOver(page, 'ch1', 'ch1', 0.1)).toEqual({ hint: 'hint-before', accepted: true });
      expect(await hintOver(page, 'ch1', 'ch2', 0.5)).toEqual({ hint: 'hint-inside', accepted: true });
      expect(await hintOver(page, 'ch1', 'ch2', 0.95)).toEqual({ hint: 'hint-after', accepted: true });
      expect(await hintOver(page, 's1', 'Research', 0.05)).toEqual({ hint: 'hint-inside', accepted: true });
      expect(await tree(page).locator('.hint-inside, .hint-before, .hint-after').count()).toBe(0);
      await drop(page, 'ch1', 's2', 0.5);
      await drop(page, 's2', 's2', 0.9);
      await drop(page, 'Manuscript', 'loose', 0.5);
      // Only time shows that nothing is written: longer than the 700 ms of a meta write.
      await page.waitForTimeout(1000);
      const meta = readMeta(s.host);
      // Nothing was written because nothing changed.
      expect(meta === null || childTitles(meta, 'ch1').join() === 's1,s2,s3').toBe(true);
      expect(await shownRows(page)).toContain('s2@3');
    }));

  test('into the Trash: at its end, no message, nothing remembered; inside a collapsed row opens it; out of the Trash again', () =>
    withBinder(async (s) => {
      const { page } = s;
      await (await openMenu(page, 's3')).getByRole('menuitem', { name: 'Move to Trash' }).click();
      // The message of that move goes first, so that none is left for the drop below.
      await expect.poll(() => toast(page).count()).toBe(0);
      await drop(page, 'note', 'Trash', 0.5);
      let meta = await settled(s, (m) => m.nodes.tr.children.includes('note'));
      expect(childTitles(meta, 'tr')).toEqual(['s3', 'note']);
      expect(meta.nodes.note.trashedFrom).toBeUndefined();
      expect(await toast(page).count()).toBe(0);
      await drop(page, 's1', 'deep', 0.5);
      expect(await row(page, 'deep').getAttribute('aria-expanded')).toBe('true');
      expect(await row(page, 's1').getAttribute('aria-level')).toBe('4');
      await drop(page, 'note', 'ch1', 0.9);
      meta = await settled(s, (m) => m.nodes.ms.children.includes('note'));
      expect(childTitles(meta, 'ms')).toEqual(['ch1', 'note', 'ch2']);
      // Restoring what was dragged in goes to the end of the Manuscript.
      await drop(page, 's2', 'Trash', 0.5);
      await (await openMenu(page, 's2')).getByRole('menuitem', { name: 'Restore' }).click();
      meta = await settled(s, (m) => m.nodes.ms.children.includes('s2'));
      expect(childTitles(meta, 'ms')).toEqual(['ch1', 'note', 'ch2', 's2']);
    }));
});

describe('a row dragged out of the tree', () => {
  // The row's id travels as plain text, which the page would take in as text dropped on it.
  test('and dropped on the page puts nothing there and moves nothing', () =>
    withBinder(async ({ page }) => {
      const editor = page.locator('.ProseMirror').first();
      await editor.waitFor();
      const before = await editor.textContent();
      const rows = await shownRows(page);
      await row(page, 's3').locator('.line').dragTo(editor);
      await page.waitForTimeout(300);
      expect(await editor.textContent()).toBe(before);
      expect(await shownRows(page)).toEqual(rows);
      expect(await tree(page).locator('.line.dragging').count()).toBe(0);
    }));

  // WebKitGTK may send no dragend for a drop refused outside the tree.
  test('and let go without a dragend is no longer drawn as dragged once the pointer moves', () =>
    withBinder(async ({ page }) => {
      await page.evaluate(() => {
        const line = document.querySelector('[role="treeitem"][aria-label="s3"] > .line')!;
        line.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: new DataTransfer() }));
      });
      await expect.poll(() => tree(page).locator('.line.dragging').count()).toBe(1);
      await page.mouse.move(400, 300);
      await page.mouse.move(420, 320);
      await expect.poll(() => tree(page).locator('.line.dragging').count()).toBe(0);
    }));
});

describe('foot buttons', () => {
  test('"Document" lands after a selected document in rename mode; "Folder" into a collapsed folder leaves it collapsed', () =>
    withBinder(async (s) => {
      const { page } = s;
      await row(page, 's1').click();
      await page.getByRole('button', { name: 'Document', exact: true }).click();
      const field = page.getByRole('textbox', { name: 'Name' });
      expect(await field.evaluate((el: HTMLInputElement) => [document.activeElement === el, el.value])).toEqual([
        true,
        'Untitled',
      ]);
      await page.keyboard.type('Between');
      await page.keyboard.press('Enter');
      await row(page, 'deep').click();
      await page.getByRole('button', { name: 'Folder', exact: true }).click();
      expect(await row(page, 'deep').getAttribute('aria-expanded')).toBe('false');
      expect(await field.count()).toBe(0);
      await row(page, 'deep').getByRole('button', { name: 'Expand' }).click();
      expect(await field.evaluate((el: HTMLInputElement) => [document.activeElement === el, el.value])).toEqual([
        true,
        'New Folder',
      ]);
      await page.keyboard.press('Enter');
      const meta = await settled(
        s,
        (m) => m.nodes.deep.children.length === 2 && childTitles(m, 'ch1').includes('Between'),
      );
      expect(childTitles(meta, 'ch1')).toEqual(['s1', 'Between', 's2', 's3']);
      expect(childTitles(meta, 'deep')).toEqual(['deeper', 'New Folder']);
    }));
});
