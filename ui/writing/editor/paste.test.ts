// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest';
import { EditorState } from '@tiptap/pm/state';
import { doc, p } from '../builders';
import { serializeDoc, serializeFragment } from '../serialise';
import { storedSchema } from '../schema';
import { convertEmphasis, sliceFromHtml, sliceFromText, untab } from './paste';

const schema = storedSchema();

describe('plain text paste', () => {
  test('each line becomes a paragraph carrying the given styles; runs of line breaks count once', () => {
    const bold = [schema.marks.bold.create()];
    const slice = sliceFromText('one\r\n\n\ntwo', schema, bold, false);
    expect(serializeFragment(slice.content)).toBe('<p><strong>one</strong></p><p><strong>two</strong></p>');
  });

  test('numbered lines become a list, unless pasted as plain text', () => {
    expect(serializeFragment(sliceFromText('a) x\nb) y', schema, [], false).content)).toBe(
      '<ol type="a"><li><p>x</p></li><li><p>y</p></li></ol>',
    );
    expect(serializeFragment(sliceFromText('a) x\nb) y', schema, [], true).content)).toBe('<p>a) x</p><p>b) y</p>');
  });
});

describe('HTML paste', () => {
  // The first and last lines of a paste join the text around the caret: a space at those edges
  // stands between words (copying "hello " or " world"), unlike one at the start of a block.
  test.each([
    ['<p data-pm-slice="1 1 []"> world</p>', '<p> world</p>'],
    ['<p>hello </p>', '<p>hello </p>'],
    ['<span> world</span>', '<p> world</p>'],
    ['<p> a  b</p><p>c </p>', '<p> a b</p><p>c </p>'],
    ['<p><b> bold</b> x<i>it </i></p>', '<p><strong> bold</strong> x<em>it </em></p>'],
    ['<ul><li><p>item </p></li></ul>', '<ul><li><p>item </p></li></ul>'],
    ['\n<p>x</p>\n  <p>y</p> ', '<p>x</p><p>y</p>'],
    ['<p> </p><p> x</p>', '<p></p><p>x</p>'],
    ['<hr><p> x </p><hr>', '<hr><p>x</p><hr>'],
    ['<p>a <br> b </p>', '<p>a <br>b </p>'],
  ])('%j', (html, pasted) => {
    expect(serializeFragment(sliceFromHtml(html, schema).content)).toBe(pasted);
  });
});

describe('tabs in pasted text', () => {
  test.each([
    ['\tleads', false, false, 'leads'],
    ['a\tb \t c', false, false, 'a b c'],
    ['ends\t', false, false, 'ends'],
    ['\tafter text', true, false, ' after text'],
    ['before text\t', false, true, 'before text '],
    ['no tab  here ', false, false, 'no tab  here '],
  ])('%j (joins before %s, after %s)', (line, before, after, expected) => {
    expect(untab(line, { before, after })).toBe(expected);
  });

  test('no line of a paste keeps a tab, numbered items neither', () => {
    const lines = sliceFromText('\tIt was a dark night.\n\tThe rain\tfell.', schema, [], false);
    expect(serializeFragment(lines.content)).toBe('<p>It was a dark night.</p><p>The rain fell.</p>');
    const list = sliceFromText('1.\tone\ttwo\n2.\tthree', schema, [], false);
    expect(serializeFragment(list.content)).toBe('<ol><li><p>one two</p></li><li><p>three</p></li></ol>');
  });
});

describe('emphasis in pasted text', () => {
  const convert = (text: string, from?: number, to?: number) => {
    const state = EditorState.create({ doc: doc(p(text)) });
    const tr = state.tr;
    convertEmphasis(tr, from ?? 1, to ?? state.doc.content.size - 1);
    return serializeDoc(tr.doc);
  };

  test.each([
    ['**a** and __b__', '<p><strong>a</strong> and <strong>b</strong></p>'],
    ['*a* _b_ ~~c~~', '<p><em>a</em> <em>b</em> <s>c</s></p>'],
    ['x**a**', '<p>x**a**</p>'],
    ['**a*b**', '<p>**a*b**</p>'],
    ['snake_case_word', '<p>snake_case_word</p>'],
  ])('%s', (text, stored) => {
    expect(convert(text)).toBe(stored);
  });

  test('only the pasted range is converted', () => {
    // "*a* " was there before; "*b*" is what came in.
    expect(convert('*a* *b*', 5, 8)).toBe('<p>*a* <em>b</em></p>');
  });
});
