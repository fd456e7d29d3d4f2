import { describe, expect, test } from 'vitest';
import { readNumberedLines } from './numbered';

describe('numbered plain-text lines', () => {
  const lists: [string, string, ReturnType<typeof readNumberedLines>][] = [
    ['numbers from 1', '1. one\n2. two', { type: null, start: 1, items: ['one', 'two'] }],
    [
      'numbers from 4, blank lines ignored',
      '4) four\n\n\n5) five\r\n',
      { type: null, start: 4, items: ['four', 'five'] },
    ],
    ['lower-case letters', 'a. x\nb. y\nc. z', { type: 'a', start: 1, items: ['x', 'y', 'z'] }],
    ['upper-case letters past Z', 'Z. x\nAA. y', { type: 'A', start: 26, items: ['x', 'y'] }],
    [
      'roman numerals, where letters would not count on',
      'i. x\nii. y\niii. z',
      { type: 'i', start: 1, items: ['x', 'y', 'z'] },
    ],
    ['upper-case roman from IV', 'IV) x\nV) y', { type: 'I', start: 4, items: ['x', 'y'] }],
    [
      'letters that are also numerals read as letters when they count on',
      'c. x\nd. y',
      { type: 'a', start: 3, items: ['x', 'y'] },
    ],
  ];
  test.each(lists)('%s', (_name, text, expected) => {
    expect(readNumberedLines(text)).toEqual(expected);
  });

  const notLists: [string, string][] = [
    ['a gap in the numbers', '1. one\n3. three'],
    ['a line without a marker', '1. one\nplain'],
    ['a marker with no text after it', '1. one\n2.'],
    ['no space after the marker', '1.one\n2.two'],
    ['three letters', 'abc. x'],
    ['mixed case letters', 'a. x\nB. y'],
    ['only blank lines', '\n\n'],
  ];
  test.each(notLists)('%s is not a list', (_name, text) => {
    expect(readNumberedLines(text)).toBeNull();
  });
});
