// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from 'vitest';
import { Editor } from '@tiptap/core';
import { serializeDoc } from '../serialise';
import { writingExtensions } from '../schema';
import { Shorthand } from './shorthand';
import { typeKeys } from './testing';
import { SmartTypography, TYPOGRAPHY_RULES } from './typography';

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

/** An engine with the typing rules, fed one character at a time the way the browser's text input reaches it. */
function typed(keys: string, content = ''): Editor {
  editor = new Editor({
    extensions: [...writingExtensions({ undoRedo: {} }), SmartTypography, Shorthand],
    content,
    enableInputRules: ['smartTypography', 'shorthand'],
  });
  editor.commands.focus('end');
  typeKeys(editor, keys);
  return editor;
}

const text = (e: Editor) => e.state.doc.textContent;

describe('smart typography', () => {
  test('has the 22 replacements', () => {
    expect(TYPOGRAPHY_RULES).toHaveLength(22);
  });

  const cases: [string, string][] = [
    ['a--b', 'a\u2014b'],
    ['wait...', 'wait\u2026'],
    ['"q"', '\u201Cq\u201D'],
    ['("q")', '(\u201Cq\u201D)'],
    ['\'"q"\'', '\u2018\u201Cq\u201D\u2019'],
    ["don't", 'don\u2019t'],
    ['a <- b -> c', 'a \u2190 b \u2192 c'],
    ['(c)(tm)(sm)(r)', '\u00A9\u2122\u2120\u00AE'],
    ['(C)(TM)', '(C)(TM)'],
    ['1/2 1/4 3/4 ', '\u00BD \u00BC \u00BE '],
    ['a1/2 ', 'a1/2 '],
    ['+/- != << >>', '\u00B1 \u2260 \u00AB \u00BB'],
    ['2x3 4 * 5 6X7', '2\u00D73 4 \u00D7 5 6X7'],
    ['m^2 m^3', 'm\u00B2 m\u00B3'],
  ];
  test.each(cases)('%s', (keys, result) => {
    expect(text(typed(keys))).toBe(result);
  });

  // A line break starts a line as the block's start does: what opens there opens after it too.
  const afterLineBreak: [string, string][] = [
    ['"q"', '<p>a<br>\u201Cq\u201D</p>'],
    ["'q'", '<p>a<br>\u2018q\u2019</p>'],
    ['1/2 ', '<p>a<br>\u00BD </p>'],
    ['**b** _c_', '<p>a<br><strong>b</strong> <em>c</em></p>'],
  ];
  test.each(afterLineBreak)('after a line break: %s', (keys, stored) => {
    expect(serializeDoc(typed(keys, '<p>a<br></p>').state.doc)).toBe(stored);
  });

  test('Backspace straight after a replacement gives back what was typed', () => {
    const e = typed('a--');
    expect(e.commands.undoInputRule()).toBe(true);
    expect(text(e)).toBe('a--');
  });
});

describe('structural shorthand', () => {
  const cases: [string, string, string][] = [
    ['# x', '', '<h1>x</h1><p></p>'],
    ['### x', '', '<h3>x</h3><p></p>'],
    ['#### x', '', '<p>#### x</p>'],
    ['  > x', '', '<blockquote><p>x</p></blockquote><p></p>'],
    ['* x', '', '<ul><li><p>x</p></li></ul><p></p>'],
    ['3. x', '', '<ol start="3"><li><p>x</p></li></ol><p></p>'],
    ['---', '', '<hr><p></p>'],
    ['*** ', '', '<hr><p></p>'],
    ['x ---', '', '<p>x \u2014-</p>'],
    ['a __b__ *c* ~~d~~', '', '<p>a <strong>b</strong> <em>c</em> <s>d</s></p>'],
    ['a*b*', '', '<p>a*b*</p>'],
  ];
  test.each(cases)('%s', (keys, content, stored) => {
    expect(serializeDoc(typed(keys, content).state.doc)).toBe(stored);
  });
});
