// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest';
import { EditorState } from '@tiptap/pm/state';
import { doc, p } from '../builders';
import { serializeDoc, serializeFragment } from '../serialise';
import { storedSchema } from '../schema';
import { convertEmphasis, sliceFromText, untab } from './paste';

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
