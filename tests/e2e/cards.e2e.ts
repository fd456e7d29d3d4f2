// The Cards view on a small seeded project: which board shows, the cards, editing, buttons, drag and drop, "Add card".
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { join } from 'node:path';
import type { Browser, Locator, Page } from 'playwright-core';
import { artifacts, launchBrowser } from './harness';
import {
  childTitles,
  inSession,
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

const LABELS = [
  { id: 'l2', name: 'Chapter', color: '#4f7cac' },
  { id: 'l3', name: 'Scene', color: '#5d9a83' },
];
const STATUSES = [
  { id: 's1', name: 'To Do' },
  { id: 's2', name: 'First Draft' },
];

const seed: Seed = {
  top: roots(
    [
      [
        'ch1',
        'folder',
        [
          [
            'a',
            'text',
            [],
            { title: 'Arrival', label: 'l3', status: 's2', synopsis: 'Mara reaches the salt pans at dusk.' },
          ],
          ['sub', 'folder', [['inner', 'text']], { title: 'Flashbacks' }],
          ['b', 'text', [['b1', 'text']], { title: 'Bargain' }],
          ['c', 'text', [], { title: 'Crossing' }],
        ],
        { title: 'Chapter One', label: 'l2' },
      ],
      ['loose', 'text', [], { title: 'Loose scene' }],
    ],
    [['note', 'text', [], { title: 'Tides', include: false }]],
  ),
  selected: 'a',
  meta: { labels: LABELS, statuses: STATUSES },
  texts: { a: '<p>one two three</p>', inner: '<p>four five</p>', b: '<p>six</p>', b1: '<p>seven eight</p>' },
};

const withCards = (body: (s: Session) => Promise<void>, options: SessionOptions = {}) =>
  inSession(browser, { seed, view: 'Cards', ...options }, body);

const board = (page: Page) => page.getByRole('list', { name: /^Index cards for / });
const IDS: Record<string, string> = { Arrival: 'a', Flashbacks: 'sub', Bargain: 'b', Crossing: 'c' };
/** A card by the title it had in the seed, or by its id. */
const card = (page: Page, title: string) => board(page).locator(`li.card[data-id="${IDS[title] ?? title}"]`);
const cardTitles = (page: Page) =>
  board(page)
    .getByRole('textbox', { name: 'Card title' })
    .evaluateAll((els) => els.map((e) => (e as HTMLInputElement).value));
const selectedCard = (page: Page) =>
  board(page).locator('li.card.selected input[aria-label="Card title"]').inputValue();

describe('which board', () => {
  test('a document shows its folder’s cards with its own selected; a root shows its children; a picked sub-folder keeps the board', () =>
    withCards(async ({ page }) => {
      expect(await board(page).getAttribute('aria-label')).toBe('Index cards for Chapter One');
      expect(await cardTitles(page)).toEqual(['Arrival', 'Flashbacks', 'Bargain', 'Crossing']);
      expect(await selectedCard(page)).toBe('Arrival');
      // Focusing the sub-folder's title selects it, but the board stays.
      await card(page, 'Flashbacks').getByRole('textbox', { name: 'Card title' }).focus();
      await expect.poll(() => row(page, 'Flashbacks').getAttribute('aria-selected')).toBe('true');
      expect(await board(page).getAttribute('aria-label')).toBe('Index cards for Chapter One');
      // Selected from the Binder, the sub-folder is a board of its own.
      await row(page, 'Arrival').click();
      await row(page, 'Flashbacks').click();
      expect(await board(page).getAttribute('aria-label')).toBe('Index cards for Flashbacks');
      await row(page, 'Loose scene').click();
      expect(await board(page).getAttribute('aria-label')).toBe('Index cards for Manuscript');
      expect(await selectedCard(page)).toBe('Loose scene');
      await row(page, 'Research').click();
      expect(await cardTitles(page)).toEqual(['Tides']);
      // A top-level item that is no container has nothing to show.
      await row(page, 'Trash').click();
      expect(await cardTitles(page)).toEqual([]);
    }));

  test('the header counts cards and the words below the board; each card shows its label, status, words and container mark', () =>
    withCards(async ({ page }) => {
      expect(await page.getByRole('main').locator('header').innerText()).toBe('Chapter One\n4 cards · 8 words');
      const arrival = card(page, 'Arrival');
      expect(await arrival.locator('.dot').getAttribute('title')).toBe('Scene');
      expect(await arrival.locator('.chip').innerText()).toBe('First Draft');
      expect(await arrival.locator('.words').innerText()).toBe('3 w');
      expect(await arrival.locator('[title="Has documents inside"]').count()).toBe(0);
      // A folder shows the folder mark and a text with children the stack, each with the words below it.
      expect(await card(page, 'Flashbacks').locator('[title="Has documents inside"] use').getAttribute('href')).toBe(
        '#view-icon-folder',
      );
      expect(await card(page, 'Bargain').locator('[title="Has documents inside"] use').getAttribute('href')).toBe(
        '#view-icon-stack',
      );
      expect(await card(page, 'Bargain').locator('.words').innerText()).toBe('3 w');
      expect(await card(page, 'Crossing').locator('.dot, .chip').count()).toBe(0);
      await row(page, 'Research').click();
      expect(await page.getByRole('main').locator('header').innerText()).toBe('Research\n1 card · 0 words');
    }));
});

describe('editing', () => {
  test('the title commits trimmed on Enter or blur ("Untitled" when empty); the synopsis writes on every keystroke', () =>
    withCards(async (s) => {
      const { page } = s;
      const title = card(page, 'Crossing').getByRole('textbox', { name: 'Card title' });
      await title.fill('  The crossing  ');
      await title.press('Enter');
      expect(await title.evaluate((el) => el === document.activeElement)).toBe(false);
      expect(await title.inputValue()).toBe('The crossing');
      expect(await row(page, 'The crossing').count()).toBe(1);
      await title.fill('   ');
      await card(page, 'Arrival').getByRole('textbox', { name: 'Synopsis for Arrival' }).focus();
      expect(await row(page, 'Untitled').count()).toBe(1);
      // The Inspector shows the synopsis as it is typed, before any pause.
      const synopsis = card(page, 'Arrival').getByRole('textbox', { name: 'Synopsis for Arrival' });
      await synopsis.press('End');
      await synopsis.pressSequentially(' Wind.');
      expect(await page.locator('#insp-syn').inputValue()).toBe('Mara reaches the salt pans at dusk. Wind.');
      const meta = await storedMeta(s.host, (m) =>
        (m.nodes.a as unknown as { synopsis: string }).synopsis.endsWith('Wind.'),
      );
      expect(meta.nodes.c.title).toBe('Untitled');
    }));

  test('earlier and later move a card, disabled at the ends; the pen opens the card in Write', () =>
    withCards(async (s) => {
      const { page } = s;
      expect(await page.getByRole('button', { name: 'Move Arrival earlier' }).isDisabled()).toBe(true);
      expect(await page.getByRole('button', { name: 'Move Crossing later' }).isDisabled()).toBe(true);
      expect(await page.getByRole('button', { name: 'Move Arrival later' }).isDisabled()).toBe(false);
      await card(page, 'Arrival').hover();
      await page.getByRole('button', { name: 'Move Arrival later' }).click();
      expect(await cardTitles(page)).toEqual(['Flashbacks', 'Arrival', 'Bargain', 'Crossing']);
      await card(page, 'Crossing').hover();
      await page.getByRole('button', { name: 'Move Crossing earlier' }).click();
      expect(await cardTitles(page)).toEqual(['Flashbacks', 'Arrival', 'Crossing', 'Bargain']);
      const meta = await storedMeta(
        s.host,
        (m) => childTitles(m, 'ch1').join() === 'Flashbacks,Arrival,Crossing,Bargain',
      );
      expect(meta.nodes.ch1.children).toEqual(['sub', 'a', 'c', 'b']);
      await card(page, 'Bargain').hover();
      await page.getByRole('button', { name: 'Open Bargain' }).click();
      expect(await page.getByRole('tab', { name: 'Write' }).getAttribute('aria-selected')).toBe('true');
      expect(await row(page, 'Bargain').getAttribute('aria-selected')).toBe('true');
    }));

  test('"Add card" on a folder appends "New scene" with its title selected, so typing replaces it', () =>
    withCards(async ({ page }) => {
      await page.getByRole('button', { name: 'Add card' }).click();
      await expect.poll(() => cardTitles(page)).toEqual(['Arrival', 'Flashbacks', 'Bargain', 'Crossing', 'New scene']);
      const field = board(page).locator('li.card').last().getByRole('textbox', { name: 'Card title' });
      await expect
        .poll(() =>
          field.evaluate(
            (el: HTMLInputElement) => el === document.activeElement && el.selectionStart === 0 && el.selectionEnd === 9,
          ),
        )
        .toBe(true);
      await page.keyboard.type('Departure');
      await page.keyboard.press('Enter');
      expect(await row(page, 'Departure').getAttribute('aria-selected')).toBe('true');
      expect(await board(page).getAttribute('aria-label')).toBe('Index cards for Chapter One');
    }));
});

describe('drag and drop', () => {
  /** Drops one card on a point of another: `share` of the way across it. */
  const drop = async (page: Page, from: string, onto: string, share: number) => {
    const target: Locator = card(page, onto).locator('.bottom');
    const box = (await card(page, onto).boundingBox())!;
    const inner = (await target.boundingBox())!;
    await card(page, from)
      .locator('.bottom .words')
      .dragTo(target, {
        targetPosition: { x: box.x + box.width * share - inner.x, y: inner.height / 2 },
      });
  };

  test('on the left half of the right-hand neighbour nothing moves; on its right half the two swap; the marks go when it ends', () =>
    withCards(async (s) => {
      const { page } = s;
      await drop(page, 'Arrival', 'Flashbacks', 0.25);
      expect(await cardTitles(page)).toEqual(['Arrival', 'Flashbacks', 'Bargain', 'Crossing']);
      await drop(page, 'Arrival', 'Flashbacks', 0.75);
      expect(await cardTitles(page)).toEqual(['Flashbacks', 'Arrival', 'Bargain', 'Crossing']);
      await drop(page, 'Crossing', 'Flashbacks', 0.1);
      expect(await cardTitles(page)).toEqual(['Crossing', 'Flashbacks', 'Arrival', 'Bargain']);
      expect(await board(page).locator('li.card.dragging, li.card.target').count()).toBe(0);
      await storedMeta(s.host, (m) => m.nodes.ch1.children.join() === 'c,sub,a,b');
    }));

  test('a dragged card marks the card under it, is drawn faint, and is refused outside the board', () =>
    withCards(async ({ page }) => {
      const marks = await page.evaluate(() => {
        const cards = [...document.querySelectorAll('li.card')];
        const data = new DataTransfer();
        cards[0].dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: data }));
        const over = new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data });
        cards[2].dispatchEvent(over);
        const onCard = over.defaultPrevented;
        // Elsewhere the drag is taken and told that nothing may be dropped there.
        const refused = (at: Element) => {
          at.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data }));
          return data.dropEffect;
        };
        const onHeader = refused(document.querySelector('main header')!);
        const onTree = refused(document.querySelector('[role="treeitem"] .line')!);
        return new Promise<string[]>((done) =>
          requestAnimationFrame(() => {
            const out = [
              cards[0].className.includes('dragging'),
              cards[2].className.includes('target'),
              onCard,
              onHeader,
              onTree,
            ];
            cards[0].dispatchEvent(new DragEvent('dragend', { bubbles: true, dataTransfer: data }));
            requestAnimationFrame(() =>
              done([...out, document.querySelectorAll('li.card.dragging, li.card.target').length].map(String)),
            );
          }),
        );
      });
      expect(marks).toEqual(['true', 'true', 'true', 'none', 'none', '0']);
    }));

  // A card's id travels as plain text, which a text field takes in as text dropped on it
  // (WebKitGTK does, Chromium only where the drop's effect allows it): the drop is cancelled.
  test('a card let go on a field outside the board is refused there, and the drag ends', () =>
    withCards(async ({ page }) => {
      const before = await cardTitles(page);
      const outcome = await page.evaluate(() => {
        const data = new DataTransfer();
        document
          .querySelector('li.card')!
          .dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: data }));
        const notes = document.getElementById('insp-notes')!;
        const drop = new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data });
        notes.dispatchEvent(drop);
        return new Promise<string[]>((done) =>
          requestAnimationFrame(() =>
            done([String(drop.defaultPrevented), String(document.querySelectorAll('li.card.dragging').length)]),
          ),
        );
      });
      expect(outcome).toEqual(['true', '0']);
      expect(await cardTitles(page)).toEqual(before);
    }));

  test('text dragged out of a card’s title or synopsis is not a card: no card is marked or moved', () =>
    withCards(async ({ page }) => {
      const marked = await page.evaluate(() => {
        const cards = [...document.querySelectorAll('li.card')];
        const out: string[] = [];
        for (const field of [cards[0].querySelector('textarea')!, cards[0].querySelector('input')!]) {
          const data = new DataTransfer();
          data.setData('text/plain', 'salt pans');
          field.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: data }));
          const over = new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data });
          cards[2].dispatchEvent(over);
          out.push(`${data.getData('text/plain')} ${over.defaultPrevented}`);
          field.dispatchEvent(new DragEvent('dragend', { bubbles: true, dataTransfer: data }));
        }
        return out;
      });
      expect(marked).toEqual(['salt pans false', 'salt pans false']);
      expect(await board(page).locator('li.card.dragging, li.card.target').count()).toBe(0);
    }));
});

describe('looks', () => {
  test.each(['light', 'dark'] as const)('the board in the %s scheme', (colorScheme) =>
    withCards(
      async ({ page }) => {
        // The ruling: the synopsis lines sit on the card's lines, 22 px apart from 62 px down.
        const ruling = await card(page, 'Arrival').evaluate((el) => {
          const text = el.querySelector('textarea')!;
          return {
            top: text.getBoundingClientRect().top - el.getBoundingClientRect().top,
            line: getComputedStyle(text).lineHeight,
          };
        });
        expect(ruling).toEqual({ top: 40, line: '22px' });
        await card(page, 'Bargain').hover();
        await page.waitForTimeout(200);
        await page.screenshot({ path: join(artifacts, `cards-${colorScheme}.png`) });
      },
      { colorScheme },
    ),
  );
});
