// The document view, the Write view of a folder, the formatting toolbar and the focus-mode page,
// in Chromium with real clicks, keystrokes and drags.
import { describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { caretToEnd, useBrowserAndHost } from './harness';
import { openWriting, savedText, storedInPage, storedOnDisk, type FixtureNode } from './writing-page';

const env = useBrowserAndHost();

const words = (n: number) => '<p>' + Array.from({ length: n }, (_, i) => `word${i}`).join(' ') + '</p>';

const BOOK: FixtureNode[] = [
  {
    id: 'ch',
    title: 'Chapter One',
    folder: true,
    children: [
      { id: 's1', title: 'Arrival', html: '<p>Keep this. Move me.</p>' },
      { id: 's2', title: 'Second', html: '<p>Second scene here.</p>' },
      { id: 's3', title: '', html: '' },
      { id: 'sub', title: 'Part B', folder: true, children: [{ id: 's4', title: 'Later', html: '<p>later</p>' }] },
    ],
  },
  { id: 'empty', title: 'Only folders', folder: true, children: [{ id: 'f1', title: 'Inner', folder: true }] },
  {
    id: 'p1',
    title: 'Parent',
    html: '<p>parent text</p>',
    children: [{ id: 'c1', title: 'Child', html: '<p>child</p>' }],
  },
  { id: 'big', title: 'Big', folder: true, children: [{ id: 'b1', title: 'Long', html: words(1234) }] },
];

const editorOf = (page: Page, id: string) => page.locator(`[data-section="${id}"] .ProseMirror`);
const sectionTitle = (page: Page, id: string) => page.locator(`[data-section="${id}"] > button`);
const countLine = (page: Page) => page.locator('.count').innerText();

async function typeAtEnd(page: Page, id: string, text: string): Promise<void> {
  await editorOf(page, id).click();
  await caretToEnd(page);
  await page.keyboard.type(text);
}

describe('the continuous page', () => {
  test('a folder holding only folders shows the empty message, the button and a divider per folder', async () => {
    const { page, context } = await openWriting(env.browser, env.host, BOOK, 'empty');
    expect(await page.locator('.heading').innerText()).toBe('Only folders');
    expect(await countLine(page)).toBe('0 documents · 0 words');
    expect(await page.getByText('This folder is empty.').isVisible()).toBe(true);
    expect(await page.locator('.divider').allInnerTexts()).toEqual(['Inner']);
    expect(await page.getByRole('button', { name: 'Undo' }).isDisabled()).toBe(true);
    expect(await page.locator('#para-style').isDisabled()).toBe(true);
    await page.getByRole('button', { name: 'Add a document' }).click();
    await expect.poll(() => page.locator('#doc-title').inputValue()).toBe('Untitled');
    await context.close();
  });

  test('a document with children comes first and counts itself; totals use digit grouping', async () => {
    const { page, context } = await openWriting(env.browser, env.host, BOOK, 'p1');
    expect(await page.locator('[data-section] > button').allInnerTexts()).toEqual(['PARENT', 'CHILD']);
    expect(await countLine(page)).toBe('2 documents · 3 words');
    await page.evaluate(() => window.writing.select('big'));
    await expect.poll(() => countLine(page)).toBe('1 document · 1,234 words');
    await context.close();
  });

  test('sections, dashed rules and dividers follow the tree; an untitled section says so', async () => {
    const { page, context } = await openWriting(env.browser, env.host, BOOK, 'ch');
    expect(
      await page
        .locator('.page > :not([data-run]), .page > [data-run] > *')
        .evaluateAll((els) => els.map((e) => e.className.split(' ')[0] + ':' + (e.getAttribute('data-section') ?? ''))),
    ).toEqual(['head:', 'section:s1', 'rule:', 'section:s2', 'rule:', 'section:s3', 'divider:', 'section:s4']);
    expect(await sectionTitle(page, 's3').innerText()).toBe('UNTITLED');
    expect(await sectionTitle(page, 's3').getAttribute('title')).toBe('Open on its own');
    await sectionTitle(page, 's3').click();
    await expect.poll(() => page.locator('#doc-title').inputValue()).toBe('');
    await page.locator('#doc-title').click();
    await page.keyboard.type('   ');
    await page.keyboard.press('Enter');
    expect(await page.locator('#doc-title').inputValue()).toBe('Untitled');
    expect(await page.evaluate(() => document.activeElement?.id)).not.toBe('doc-title');
    await context.close();
  });

  test('the Enter that ends an input method composition in the title field stays in the field', async () => {
    const { page, context } = await openWriting(env.browser, env.host, BOOK, 's1');
    const field = page.locator('#doc-title');
    await field.click();
    await page.keyboard.type(' two');
    await field.evaluate((input) =>
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true })),
    );
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('doc-title');
    await page.keyboard.press('Enter');
    expect(await page.evaluate(() => document.activeElement?.id)).not.toBe('doc-title');
    expect(await field.inputValue()).toMatch(/ two$/);
    await context.close();
  });

  test('typing in one section and clicking into the next saves the first at once and moves the accent', async () => {
    const { page, context } = await openWriting(env.browser, env.host, BOOK, 'ch');
    await typeAtEnd(page, 's1', ' More');
    await editorOf(page, 's2').click();
    expect(await storedInPage(page, 's1')).toBe('<p>Keep this. Move me. More</p>');
    await expect.poll(() => sectionTitle(page, 's2').getAttribute('class')).toContain('active');
    expect(await sectionTitle(page, 's1').getAttribute('class')).not.toContain('active');
    await context.close();
  });

  test('Bold in the second section acts there, not in the first', async () => {
    const { page, context } = await openWriting(env.browser, env.host, BOOK, 'ch');
    await typeAtEnd(page, 's2', ' ');
    await page.getByRole('button', { name: 'Bold' }).click();
    await page.keyboard.type('B');
    expect(await page.getByRole('button', { name: 'Bold' }).getAttribute('aria-pressed')).toBe('true');
    expect(await savedText(page, 's2')).toBe('<p>Second scene here. <strong>B</strong></p>');
    expect(await storedInPage(page, 's1')).toBe('<p>Keep this. Move me.</p>');
    await context.close();
  });

  test('a sentence dragged from one section into another moves, and both files are saved', async () => {
    const { page, context } = await openWriting(env.browser, env.host, BOOK, 'ch');
    await editorOf(page, 's1').click();
    await page.keyboard.press('End');
    for (let i = 0; i < 'Move me.'.length; i++) await page.keyboard.press('Shift+ArrowLeft');
    const from = await page.evaluate(() => {
      const r = getSelection()!.getRangeAt(0).getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const target = await editorOf(page, 's2').locator('p').boundingBox();
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x + 5, from.y + 5, { steps: 3 });
    await page.mouse.move(target!.x + target!.width - 2, target!.y + target!.height / 2, { steps: 10 });
    await page.mouse.up();
    await expect.poll(() => storedOnDisk(env.host, 's1'), { timeout: 5000 }).toBe('<p>Keep this. </p>');
    await expect
      .poll(() => storedOnDisk(env.host, 's2'), { timeout: 5000 })
      .toMatch(/^<p>Second scene here\. ?Move me\.<\/p>$/);
    await context.close();
  });

  test('sections far down the page get their editors as they come near and take typing', async () => {
    const many: FixtureNode[] = [
      {
        id: 'many',
        title: 'Many',
        folder: true,
        children: Array.from({ length: 40 }, (_, i) => ({ id: `m${i}`, title: `Scene ${i}`, html: words(150) })),
      },
      { id: 'other', title: 'Other', html: '<p>other</p>' },
    ];
    const { page, context } = await openWriting(env.browser, env.host, many, 'many');
    expect(await page.locator('[data-section="m39"] .ProseMirror').count()).toBe(0);
    expect(await page.locator('[data-section="m39"] .lp-text').textContent()).toContain('word149');
    await page.locator('[data-scroll]').evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
    await expect.poll(() => editorOf(page, 'm39').count()).toBe(1);
    await typeAtEnd(page, 'm39', ' end');
    expect(await savedText(page, 'm39')).toMatch(/word149 end<\/p>$/);
    await page.evaluate(() => window.writing.select('other'));
    await expect.poll(() => page.locator('[data-scroll]').evaluate((el) => el.scrollTop)).toBe(0);
    await context.close();
  });
});

describe('a long continuous page', () => {
  // Eighty scenes in a chapter inside a part: far more than the runs shown at once.
  const PART: FixtureNode[] = [
    {
      id: 'part',
      title: 'Part',
      folder: true,
      children: [
        {
          id: 'chap',
          title: 'Chapter',
          folder: true,
          children: Array.from({ length: 80 }, (_, i) => ({ id: `c${i}`, title: `Scene ${i}`, html: words(60) })),
        },
      ],
    },
  ];

  test('every section comes, and one far down keeps its editor and its undo when the parent is opened', async () => {
    const { page, context } = await openWriting(env.browser, env.host, PART, 'chap');
    await expect.poll(() => page.locator('[data-section]').count()).toBe(80);
    await page.locator('[data-scroll]').evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
    await expect.poll(() => editorOf(page, 'c79').count()).toBe(1);
    await typeAtEnd(page, 'c79', ' end');
    expect(await savedText(page, 'c79')).toMatch(/word59 end<\/p>$/);
    await editorOf(page, 'c79').evaluate((el) => Object.assign(el, { kept: true }));
    await page.evaluate(() => window.writing.select('part'));
    await expect.poll(() => page.locator('[data-section]').count()).toBe(80);
    expect(await editorOf(page, 'c79').evaluate((el) => 'kept' in el)).toBe(true);
    await editorOf(page, 'c79').click();
    await page.keyboard.press('Control+z');
    expect(await savedText(page, 'c79')).toMatch(/word59<\/p>$/);
    await context.close();
  });
});

describe('clicks on the page that miss the text', () => {
  type Point = { x: number; y: number };
  const box = async (page: Page, selector: string) => (await page.locator(selector).first().boundingBox())!;
  const middle = (b: { y: number; height: number }) => b.y + b.height / 2;
  const TWO_LINES: FixtureNode[] = [{ id: 'd', title: 'D', html: '<p>first</p><p>second</p>' }];
  const cases: {
    name: string;
    nodes: FixtureNode[];
    select: string;
    compose?: boolean;
    at: (page: Page) => Promise<Point>;
    stored: Record<string, string>;
  }[] = [
    {
      name: 'below the hint of an empty scene: the text starts there',
      nodes: [{ id: 'd', title: 'D', html: '' }],
      select: 'd',
      at: async (page) => {
        const text = await box(page, '.ProseMirror');
        return { x: text.x + 100, y: text.y + text.height + 40 };
      },
      stored: { d: '<p>a b</p>' },
    },
    {
      name: 'in the sheet left of a line: the start of that line',
      nodes: TWO_LINES,
      select: 'd',
      at: async (page) => ({
        x: (await box(page, '.page')).x + 12,
        y: middle(await box(page, '.ProseMirror p:nth-child(2)')),
      }),
      stored: { d: '<p>first</p><p>a bsecond</p>' },
    },
    {
      name: 'outside the sheet right of a line: the end of that line',
      nodes: TWO_LINES,
      select: 'd',
      at: async (page) => {
        const sheet = await box(page, '.page');
        return { x: sheet.x + sheet.width + 40, y: middle(await box(page, '.ProseMirror p')) };
      },
      stored: { d: '<p>firsta b</p><p>second</p>' },
    },
    {
      name: 'on the rule between two sections: the end of the section above',
      nodes: BOOK,
      select: 'ch',
      at: async (page) => {
        const rule = await box(page, '.rule');
        return { x: rule.x + rule.width - 20, y: middle(rule) };
      },
      stored: { s1: '<p>Keep this. Move me.a b</p>', s2: '<p>Second scene here.</p>' },
    },
    {
      // "r5" starts a run of the page (by its id) and "r4" does not: the rule is in the later run.
      name: 'on the rule before a section that starts a run: the end of the section above',
      nodes: [
        {
          id: 'runs',
          title: 'Runs',
          folder: true,
          children: [
            { id: 'r4', title: 'Four', html: '<p>four</p>' },
            { id: 'r5', title: 'Five', html: '<p>five</p>' },
          ],
        },
      ],
      select: 'runs',
      at: async (page) => {
        const rule = await box(page, '[data-run] + [data-run] > .rule');
        return { x: rule.x + rule.width - 20, y: middle(rule) };
      },
      stored: { r4: '<p>foura b</p>', r5: '<p>five</p>' },
    },
    {
      name: 'below the last section: its end',
      nodes: BOOK,
      select: 'ch',
      at: async (page) => {
        const sheet = await box(page, '.page');
        return { x: sheet.x + sheet.width / 2, y: sheet.y + sheet.height - 20 };
      },
      stored: { s4: '<p>latera b</p>', s1: '<p>Keep this. Move me.</p>' },
    },
    {
      name: 'in focus mode, far left of the first line: its start',
      nodes: TWO_LINES,
      select: 'd',
      compose: true,
      at: async (page) => ({ x: 10, y: middle(await box(page, '.ProseMirror p')) }),
      stored: { d: '<p>a bfirst</p><p>second</p>' },
    },
    {
      name: 'in focus mode, below an empty scene',
      nodes: [{ id: 'd', title: 'D', html: '' }],
      select: 'd',
      compose: true,
      at: async (page) => {
        const text = await box(page, '.ProseMirror');
        return { x: text.x + 100, y: text.y + text.height + 40 };
      },
      stored: { d: '<p>a b</p>' },
    },
  ];
  test.each(cases)('$name', async ({ nodes, select, compose, at, stored }) => {
    const { page, context } = await openWriting(env.browser, env.host, nodes, select);
    if (compose) await page.evaluate(() => window.writing.setCompose(true));
    // Every text on the page is a live editor, and the focus is elsewhere, as after a click outside.
    await expect.poll(() => page.locator('.lp-text:not(.ProseMirror)').count()).toBe(0);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    const point = await at(page);
    await page.mouse.click(point.x, point.y);
    await page.keyboard.type('a b');
    await page.waitForTimeout(400);
    for (const [id, html] of Object.entries(stored)) expect(await storedInPage(page, id)).toBe(html);
    await context.close();
  });
});

describe('formatting toolbar', () => {
  const style = (page: Page) => page.locator('#para-style').inputValue();

  test('the style choice follows the selection, and choosing one is a single undo step', async () => {
    const { page, context } = await openWriting(
      env.browser,
      env.host,
      [{ id: 'd', title: 'D', html: '<h2>Sub</h2><blockquote><p>quoted</p><h3>inner</h3></blockquote><p>body</p>' }],
      'd',
    );
    await page.locator('.ProseMirror h2').click();
    expect(await style(page)).toBe('h2');
    await page.locator('.ProseMirror blockquote p').click();
    expect(await style(page)).toBe('quote');
    await page.locator('.ProseMirror blockquote h3').click();
    expect(await style(page)).toBe('h3');
    await page.locator('.ProseMirror blockquote p').click();
    await page.locator('#para-style').selectOption({ label: 'Body' });
    expect(await savedText(page, 'd')).toBe(
      '<h2>Sub</h2><p>quoted</p><blockquote><h3>inner</h3></blockquote><p>body</p>',
    );
    expect(await style(page)).toBe('p');
    await page.getByRole('button', { name: 'Undo' }).click();
    expect(await savedText(page, 'd')).toBe(
      '<h2>Sub</h2><blockquote><p>quoted</p><h3>inner</h3></blockquote><p>body</p>',
    );
    expect(await style(page)).toBe('quote');
    await context.close();
  });

  // A block in a list inside a quote leaves the quote too: the list is lifted from first.
  test.each([
    { value: 'p', stored: '<blockquote><p>q</p></blockquote><p>item</p><p>z</p>' },
    { value: 'h2', stored: '<blockquote><p>q</p></blockquote><h2>item</h2><p>z</p>' },
  ])('choosing $value for an item of a list in a quote lifts it out of the quote', async ({ value, stored }) => {
    const { page, context } = await openWriting(
      env.browser,
      env.host,
      [{ id: 'd', title: 'D', html: '<blockquote><p>q</p><ul><li><p>item</p></li></ul></blockquote><p>z</p>' }],
      'd',
    );
    await page.locator('.ProseMirror li p').click();
    await page.locator('#para-style').selectOption(value);
    expect(await savedText(page, 'd')).toBe(stored);
    expect(await style(page)).toBe(value);
    await context.close();
  });

  test('a style that cannot apply to the selection changes nothing and the choice goes on showing the style', async () => {
    const { page, context } = await openWriting(
      env.browser,
      env.host,
      [{ id: 'd', title: 'D', html: '<p>a</p><hr><p>b</p>' }],
      'd',
    );
    await page.locator('.ProseMirror hr').click();
    await page.locator('#para-style').selectOption({ label: 'Heading' });
    await expect.poll(() => style(page)).toBe('p');
    expect(await storedInPage(page, 'd')).toBe('<p>a</p><hr><p>b</p>');
    await context.close();
  });

  test('typing that changes no state writes nothing to the toolbar; the states still follow each change', async () => {
    const { page, context } = await openWriting(
      env.browser,
      env.host,
      [{ id: 'd', title: 'D', html: '<p>ab</p>' }],
      'd',
    );
    await page.locator('.ProseMirror p').click();
    await page.keyboard.press('End');
    await page.keyboard.type('x');
    // Every write to the toolbar's elements, even of a value they already hold, is a mutation.
    await page.evaluate(() => {
      const seen: string[] = [];
      new MutationObserver((records) => {
        for (const r of records) seen.push(`${(r.target as Element).getAttribute?.('aria-label')} ${r.attributeName}`);
      }).observe(document.querySelector('[role="toolbar"]')!, { subtree: true, attributes: true, childList: true });
      (window as unknown as { toolbarWrites: string[] }).toolbarWrites = seen;
    });
    const writes = () =>
      page.evaluate(() => (window as unknown as { toolbarWrites: string[] }).toolbarWrites.splice(0));
    const disabled = (name: string) => page.getByRole('button', { name }).isDisabled();
    await page.keyboard.type('cdef');
    expect(await writes()).toEqual([]);
    expect([await disabled('Undo'), await disabled('Redo')]).toEqual([false, true]);
    await page.keyboard.press('ControlOrMeta+z');
    expect(await disabled('Redo')).toBe(false);
    await page.keyboard.type('g');
    expect(await disabled('Redo')).toBe(true);
    await page.keyboard.press('ControlOrMeta+b');
    expect(await page.getByRole('button', { name: 'Bold' }).getAttribute('aria-pressed')).toBe('true');
    writes();
    await page.keyboard.type('hi');
    expect(await writes()).toEqual([]);
    expect(await page.getByRole('button', { name: 'Bold' }).getAttribute('aria-pressed')).toBe('true');
    await context.close();
  });

  test('a scene break at the end of the last paragraph leaves the caret in a new paragraph after it', async () => {
    const { page, context } = await openWriting(
      env.browser,
      env.host,
      [{ id: 'd', title: 'D', html: '<p>end</p>' }],
      'd',
    );
    await page.locator('.ProseMirror p').click();
    await page.keyboard.press('End');
    await page.getByRole('button', { name: 'Insert scene break' }).click();
    await page.keyboard.type('next');
    expect(await savedText(page, 'd')).toBe('<p>end</p><hr><p>next</p>');
    await context.close();
  });

  test('in a window 480 px wide the strike and list buttons are hidden', async () => {
    const { page, context } = await openWriting(env.browser, env.host, [{ id: 'd', title: 'D', html: '' }], 'd', {
      viewport: { width: 480, height: 700 },
    });
    expect(await page.getByRole('button', { name: 'Strikethrough' }).isVisible()).toBe(false);
    expect(await page.getByRole('button', { name: 'Bulleted list' }).isVisible()).toBe(false);
    expect(await page.getByRole('button', { name: 'Insert scene break' }).isVisible()).toBe(true);
    await context.close();
  });
});

describe('focus mode', () => {
  test('a single document takes the focus at its end and holds the caret line near 45 % of the height', async () => {
    const long = Array.from({ length: 60 }, (_, i) => `<p>Line ${i} of a long scene.</p>`).join('');
    const { page, context } = await openWriting(env.browser, env.host, [{ id: 'd', title: 'D', html: long }], 'd', {
      viewport: { width: 1000, height: 700 },
    });
    await page.evaluate(() => window.writing.setCompose(true));
    await expect.poll(() => page.evaluate(() => document.activeElement?.classList.contains('ProseMirror'))).toBe(true);
    await page.keyboard.type(' Typed.');
    await page.keyboard.press('Enter');
    await page.keyboard.type('More');
    const distance = () =>
      page.evaluate(() => {
        const scroller = document.querySelector('[data-scroll]')!.getBoundingClientRect();
        const caret = getSelection()!.getRangeAt(0).getBoundingClientRect();
        return Math.abs((caret.top - scroller.top) / scroller.height - 0.45);
      });
    await expect.poll(distance).toBeLessThan(0.05);
    expect(await savedText(page, 'd')).toMatch(/<p>Line 59 of a long scene\. Typed\.<\/p><p>More<\/p>$/);
    await context.close();
  });
});
