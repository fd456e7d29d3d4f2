// The editor in Chromium with real keystrokes and clipboard: typing rules, shorthand, shortcuts,
// paste and copy, saving to disk, following outside changes and the undo history.
import { describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { caretToEnd, useBrowserAndHost } from './harness';
import { inSession, roots, row } from './shell-fixtures';
import { openWriting, savedText, storedInPage, storedOnDisk, type FixtureNode } from './writing-page';

const env = useBrowserAndHost();

const SAVE_PAUSE_MS = 300;

/** A page showing one document `d` with the given stored text, the caret at its end. */
async function oneDocument(html: string, more: FixtureNode[] = []): Promise<Page> {
  const { page } = await openWriting(env.browser, env.host, [{ id: 'd', title: 'Doc', html }, ...more], 'd');
  const text = page.locator('.ProseMirror');
  await text.click();
  await caretToEnd(page);
  return page;
}

async function putOnClipboard(page: Page, data: { html?: string; text?: string }): Promise<void> {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.evaluate(async ({ html, text }) => {
    const parts: Record<string, Blob> = {};
    if (html !== undefined) parts['text/html'] = new Blob([html], { type: 'text/html' });
    if (text !== undefined) parts['text/plain'] = new Blob([text], { type: 'text/plain' });
    await navigator.clipboard.write([new ClipboardItem(parts)]);
  }, data);
}

describe('typing rules', () => {
  const cases: { name: string; start?: string; keys: string; stored: string }[] = [
    { name: 'three hyphens at the start give a scene break', keys: '---', stored: '<hr><p></p>' },
    { name: 'two hyphens between letters give an em dash', keys: 'a--b', stored: '<p>a\u2014b</p>' },
    {
      name: 'quotes open and close by what stands before them',
      keys: `"Hi," she said. 'It's`,
      stored: '<p>\u201CHi,\u201D she said. \u2018It\u2019s</p>',
    },
    {
      name: 'a times sign as the last digit is typed',
      keys: '2x3 and 4 * 5',
      stored: '<p>2\u00D73 and 4 \u00D7 5</p>',
    },
    {
      name: 'a fraction after whitespace keeps the space',
      keys: 'a 1/2 cup, x1/2 ',
      stored: '<p>a \u00BD cup, x1/2 </p>',
    },
    {
      name: 'Enter after a fraction makes it and still splits the block',
      keys: 'Add 1/2\ncup, 1/4\nand 3/4\n- 1/2\nb',
      stored:
        '<p>Add \u00BD</p><p>cup, \u00BC</p><p>and \u00BE</p><ul><li><p>\u00BD</p></li><li><p>b</p></li></ul><p></p>',
    },
    {
      name: 'after a line break quotes open, fractions and emphasis apply as at the start',
      start: '<p>He said:<br></p>',
      keys: `"Go," 1/2 **now**`,
      stored: '<p>He said:<br>\u201CGo,\u201D \u00BD <strong>now</strong></p>',
    },
    {
      name: 'signs in parentheses, lower case only',
      keys: '(c) (C) (tm) ...',
      stored: '<p>\u00A9 (C) \u2122 \u2026</p>',
    },
    { name: 'one hash and a space make a heading', keys: '# Title', stored: '<h1>Title</h1><p></p>' },
    {
      name: 'a marker alone on a line stays as typed when Enter follows it',
      keys: '#\n*\n>\n1.\n___\nx',
      stored: '<p>#</p><p>*</p><p>&gt;</p><p>1.</p><p>___</p><p>x</p>',
    },
    { name: 'four hashes stay as typed', keys: '#### x', stored: '<p>#### x</p>' },
    { name: 'a quote marker wraps the block', keys: '> said', stored: '<blockquote><p>said</p></blockquote><p></p>' },
    { name: 'a hyphen marker starts a bulleted list', keys: '- one', stored: '<ul><li><p>one</p></li></ul><p></p>' },
    {
      name: 'a number continuing the list above extends it',
      start: '<ol><li><p>a</p></li><li><p>b</p></li></ol><p></p>',
      keys: '3. c',
      stored: '<ol><li><p>a</p></li><li><p>b</p></li><li><p>c</p></li></ol><p></p>',
    },
    {
      name: 'any other number starts a new list',
      start: '<ol><li><p>a</p></li><li><p>b</p></li></ol><p></p>',
      keys: '5. c',
      stored: '<ol><li><p>a</p></li><li><p>b</p></li></ol><ol start="5"><li><p>c</p></li></ol><p></p>',
    },
    { name: 'double asterisks make bold', keys: 'a **bold** b', stored: '<p>a <strong>bold</strong> b</p>' },
    { name: 'single underscores make italic', keys: '_it_ ~~gone~~', stored: '<p><em>it</em> <s>gone</s></p>' },
    { name: 'markers inside a word are left alone', keys: 'snake_case_name', stored: '<p>snake_case_name</p>' },
    { name: 'ampersand and angle brackets are stored escaped', keys: 'a & b < c', stored: '<p>a &amp; b &lt; c</p>' },
  ];
  test.each(cases)('$name', async ({ start, keys, stored }) => {
    const page = await oneDocument(start ?? '');
    await page.keyboard.type(keys);
    expect(await savedText(page)).toBe(stored);
    await page.context().close();
  });

  test('Backspace straight after a replacement gives back what was typed, and only then', async () => {
    const page = await oneDocument('');
    await page.keyboard.type('a--');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('b');
    await page.keyboard.type(' c--d');
    await page.keyboard.press('Backspace');
    expect(await savedText(page)).toBe('<p>a--b c\u2014</p>');
    await page.context().close();
  });
});

describe('shortcuts', () => {
  test('Ctrl+Shift+B is a block quote; Ctrl+B with Caps Lock (an upper-case B) is bold', async () => {
    const page = await oneDocument('<p>quoted</p>');
    await page.keyboard.press('Control+Shift+B');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.down('Control');
    await page.keyboard.press('B');
    await page.keyboard.up('Control');
    await page.keyboard.type('bold');
    expect(await savedText(page)).toBe('<blockquote><p>quoted</p></blockquote><p><strong>bold</strong></p><p></p>');
    await page.context().close();
  });

  test('headings by Ctrl+Alt+digit toggle, Ctrl+Alt+0 gives a paragraph', async () => {
    const page = await oneDocument('<p>one</p>');
    await page.keyboard.press('Control+Alt+2');
    expect(await savedText(page)).toBe('<h2>one</h2><p></p>');
    await page.keyboard.press('Control+Alt+2');
    expect(await savedText(page)).toBe('<p>one</p><p></p>');
    await page.keyboard.press('Control+Alt+1');
    await page.keyboard.press('Control+Alt+0');
    expect(await savedText(page)).toBe('<p>one</p><p></p>');
    await page.context().close();
  });

  test('the key that types я undoes, with Shift it redoes', async () => {
    const page = await oneDocument('<p>one</p>');
    await page.keyboard.type(' two');
    const cdp = await page.context().newCDPSession(page);
    const press = async (shift: boolean) => {
      const base = { key: shift ? 'Я' : 'я', code: 'KeyZ', windowsVirtualKeyCode: 90, modifiers: 2 | (shift ? 8 : 0) };
      await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...base });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
    };
    await press(false);
    expect(await savedText(page)).toBe('<p>one</p>');
    await press(true);
    expect(await savedText(page)).toBe('<p>one two</p>');
    await page.context().close();
  });

  test('Tab nests a list item under the one above; in the first item it moves the focus on', async () => {
    const page = await oneDocument('<ul><li><p>a</p></li><li><p>b</p></li></ul><p></p>');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Tab');
    expect(await savedText(page)).toBe('<ul><li><p>a</p><ul><li><p>b</p></li></ul></li></ul><p></p>');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.classList.contains('ProseMirror'))).toBe(false);
    expect(await storedInPage(page, 'd')).toBe('<ul><li><p>a</p><ul><li><p>b</p></li></ul></li></ul><p></p>');
    await page.context().close();
  });

  test('Enter at the end of a heading gives a paragraph; Shift+Enter keeps the styles in a line break', async () => {
    const page = await oneDocument('<h2>Head</h2>');
    await page.locator('.ProseMirror h2').click();
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Control+b');
    await page.keyboard.type('x');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.type('y');
    expect(await savedText(page)).toBe('<h2>Head</h2><p><strong>x<br>y</strong></p><p></p>');
    await page.context().close();
  });
});

describe('paste and copy', () => {
  test('HTML from a word processor keeps only the model and its four styles', async () => {
    const page = await oneDocument('');
    await putOnClipboard(page, {
      html:
        '<meta charset="utf-8"><style>p{color:red}</style><p class="MsoNormal" style="margin:0"><b>Bold</b> and ' +
        '<span style="font-style:italic">it</span></p>\n<p><b style="font-weight:normal">plain</b> ' +
        '<a href="https://example.com">a link</a> <span style="text-decoration:underline">u</span></p><h4>small</h4>',
      text: 'Bold and it',
    });
    await page.keyboard.press('Control+v');
    expect(await savedText(page)).toBe(
      '<p><strong>Bold</strong> and <em>it</em></p><p>plain a link <u>u</u></p><p>small</p>',
    );
    await page.context().close();
  });

  const plain: { name: string; text: string; stored: string }[] = [
    {
      name: 'Markdown emphasis from outside is converted',
      text: 'a **word** and *this*',
      stored: '<p>a <strong>word</strong> and <em>this</em></p>',
    },
    {
      name: 'lines numbered 1 and 2 become an ordered list',
      text: '1. one\n\n2. two',
      stored: '<ol><li><p>one</p></li><li><p>two</p></li></ol><p></p>',
    },
    {
      name: 'roman numerals give a typed list from their first number',
      text: 'iii) three\niv) four',
      stored: '<ol start="3" type="i"><li><p>three</p></li><li><p>four</p></li></ol><p></p>',
    },
    { name: 'lines numbered 1 and 3 stay paragraphs', text: '1. one\n3. two', stored: '<p>1. one</p><p>3. two</p>' },
    {
      name: 'tabs leading a line go, tabs between words become a space',
      text: '\tIt was a dark night.\n\tThe rain\tfell.',
      stored: '<p>It was a dark night.</p><p>The rain fell.</p>',
    },
  ];
  test.each(plain)('$name', async ({ text, stored }) => {
    const page = await oneDocument('');
    await putOnClipboard(page, { text });
    await page.keyboard.press('Control+v');
    expect(await savedText(page)).toBe(stored);
    await page.context().close();
  });

  test('plain lines join the text around the caret and take its styles; Ctrl+Shift+V ignores HTML', async () => {
    const page = await oneDocument('<p><strong>ab</strong></p>');
    await page.keyboard.press('ArrowLeft');
    await putOnClipboard(page, { html: '<p><em>x</em></p><p>y</p>', text: 'x\n\n\ny' });
    await page.keyboard.press('Control+Shift+V');
    expect(await savedText(page)).toBe('<p><strong>ax</strong></p><p><strong>yb</strong></p>');
    await page.context().close();
  });

  test('plain text takes a style switched on or off just before the paste, as typing would', async () => {
    const page = await oneDocument('<p>ab</p>');
    await putOnClipboard(page, { text: 'x' });
    await page.keyboard.press('Control+b');
    await page.keyboard.press('Control+v');
    await page.keyboard.press('Control+b');
    await page.keyboard.press('Control+v');
    expect(await savedText(page)).toBe('<p>ab<strong>x</strong>x</p>');
    await page.context().close();
  });

  test('a copied word keeps the space before or after it where it is pasted', async () => {
    const page = await oneDocument('<p>one two</p><p>three</p>');
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('End');
    for (let i = 0; i < 4; i++) await page.keyboard.press('Shift+ArrowLeft');
    await page.keyboard.press('Control+c');
    await caretToEnd(page);
    await page.keyboard.press('Control+v');
    await page.keyboard.press('Home');
    await putOnClipboard(page, { html: '<meta charset="utf-8"><span>and </span>', text: 'and ' });
    await page.keyboard.press('Control+v');
    expect(await savedText(page)).toBe('<p>one two</p><p>and three two</p>');
    await page.context().close();
  });

  test('copy gives canonical HTML with the slice marker and blank-line plain text; pasting it back converts nothing', async () => {
    const page = await oneDocument('<p>one **two**</p><p><em>three</em></p>');
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+c');
    const copied = await page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      return {
        html: await (await item.getType('text/html')).text(),
        text: await (await item.getType('text/plain')).text(),
      };
    });
    expect(copied.text).toBe('one **two**\n\nthree');
    expect(copied.html).toContain('data-pm-slice');
    expect(copied.html.replace(/ data-pm-slice="[^"]*"/, '')).toContain('<p>one **two**</p><p><em>three</em></p>');
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Control+v');
    expect(await savedText(page)).toBe(
      '<p>one **two**</p><p><em>three</em></p><p>one **two**</p><p><em>three</em></p>',
    );
    await page.context().close();
  });
});

describe('drop', () => {
  test('a Binder item dropped on the page is not text: the document stays as it was', () =>
    inSession(
      env.browser,
      {
        seed: {
          top: roots([
            [
              'ch',
              'folder',
              [
                ['a', 'text', [], { title: 'Arrival' }],
                ['item7', 'text', [], { title: 'Bargain' }],
              ],
            ],
          ]),
          selected: 'a',
          texts: { a: '<p>one two</p>' },
        },
      },
      async ({ page }) => {
        const text = page.locator('.ProseMirror p');
        await text.waitFor();
        await row(page, 'Bargain').dragTo(text);
        await page.waitForTimeout(2 * SAVE_PAUSE_MS);
        expect(await page.locator('.ProseMirror').innerHTML()).toBe('<p>one two</p>');
      },
    ));
});

describe('saving', () => {
  test('typing reaches the document file on disk', async () => {
    const page = await oneDocument('<p>Start</p>');
    await page.keyboard.type(' & more');
    await expect.poll(() => storedOnDisk(env.host, 'd'), { timeout: 5000 }).toBe('<p>Start &amp; more</p>');
    await page.context().close();
  });

  test('leaving the editor within the pause saves at once', async () => {
    const page = await oneDocument('<p>a</p>');
    await page.keyboard.type('b');
    await page.locator('#doc-title').click();
    expect(await storedInPage(page, 'd')).toBe('<p>ab</p>');
    await page.context().close();
  });

  test('selecting another document within the pause still saves the last keystroke', async () => {
    const page = await oneDocument('<p>a</p>', [{ id: 'e', title: 'Other', html: '<p>e</p>' }]);
    await page.keyboard.type('b');
    await page.evaluate(() => window.writing.select('e'));
    expect(await storedInPage(page, 'd')).toBe('<p>ab</p>');
    await page.context().close();
  });

  test('deleting everything stores "" and brings the hint back with no style left', async () => {
    const page = await oneDocument('<h2><strong>All</strong></h2><p>of it</p>');
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Backspace');
    expect(await savedText(page)).toBe('');
    await expect.poll(() => page.locator('.lp-placeholder').getAttribute('data-placeholder')).toBe('Start writing…');
    await page.keyboard.type('x');
    expect(await savedText(page)).toBe('<p>x</p>');
    await page.context().close();
  });

  test('clicking into a document that ends in a heading adds the paragraph and saves it', async () => {
    const { page } = await openWriting(env.browser, env.host, [{ id: 'd', title: 'Doc', html: '<h2>Where</h2>' }], 'd');
    expect(await savedText(page)).toBe('<h2>Where</h2>');
    await page.locator('.ProseMirror').click();
    expect(await savedText(page)).toBe('<h2>Where</h2><p></p>');
    await page.context().close();
  });
});

describe('history and outside changes', () => {
  test('a snapshot restored into the open editor can be undone, and the undo is saved', async () => {
    const page = await oneDocument('<p>one</p>');
    await page.evaluate(() => window.writing.takeSnapshot('d'));
    await page.keyboard.type(' two');
    expect(await savedText(page)).toBe('<p>one two</p>');
    await page.evaluate(() => window.writing.restoreSnapshot('d', 0));
    await expect.poll(() => page.locator('.ProseMirror').innerText()).toBe('one');
    await page.keyboard.press('Control+z');
    expect(await savedText(page)).toBe('<p>one two</p>');
    await expect.poll(() => storedOnDisk(env.host, 'd'), { timeout: 5000 }).toBe('<p>one two</p>');
    await page.context().close();
  });

  test('a restored text that ends in a heading gets the trailing paragraph, saved like any edit', async () => {
    const { page } = await openWriting(env.browser, env.host, [{ id: 'd', title: 'Doc', html: '<h2>Where</h2>' }], 'd');
    await page.evaluate(() => window.writing.takeSnapshot('d'));
    await page.locator('.ProseMirror').click();
    await caretToEnd(page);
    await page.keyboard.type('x');
    expect(await savedText(page)).toBe('<h2>Where</h2><p>x</p>');
    await page.evaluate(() => window.writing.restoreSnapshot('d', 0));
    expect(await savedText(page)).toBe('<h2>Where</h2><p></p>');
    await expect.poll(() => storedOnDisk(env.host, 'd'), { timeout: 5000 }).toBe('<h2>Where</h2><p></p>');
    await page.context().close();
  });

  test('after 101 separate edits undo goes back 100 steps and no further', async () => {
    const page = await oneDocument('');
    await page.clock.install();
    for (let i = 0; i < 101; i++) {
      await page.keyboard.type(String(i % 10));
      await page.clock.runFor(600);
    }
    for (let i = 0; i < 110; i++) await page.keyboard.press('Control+z');
    await page.clock.runFor(SAVE_PAUSE_MS + 10);
    expect(await storedInPage(page, 'd')).toBe('<p>0</p>');
    expect(await page.getByRole('button', { name: 'Undo' }).isDisabled()).toBe(true);
    await page.context().close();
  });
});
