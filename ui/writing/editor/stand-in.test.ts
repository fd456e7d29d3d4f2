// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest';
import { normalizeStoredHtml } from '../read';
import { isPlainStored, standInHtml, standInPart } from './stand-in';

describe('stand-in text', () => {
  test.each([
    '<p>a &amp; b &lt; c</p>',
    '<h2>x</h2><p></p>',
    '<ol start="3" type="i"><li><p>x</p></li></ol><p></p>',
    '<blockquote><p><strong><em>x</em></strong><br></p></blockquote><hr><p></p>',
    '',
  ])('canonical %s is shown as stored', (html) => {
    expect(isPlainStored(html)).toBe(true);
    expect(standInHtml(html, undefined)).toBe(html);
  });

  test.each([
    ['<p onclick="x()">a</p>', '<p>a</p>'],
    ['<style>p{}</style><p>a</p>', '<p>a</p>'],
    ['<p>a <a href="x">link</a></p>', '<p>a link</p>'],
    ['<h4>x</h4>', '<p>x</p>'],
    ['<p>caf&eacute;</p>', '<p>café</p>'],
    ['<ul style="color:red"><li>x</li></ul>', '<ul><li><p>x</p></li></ul><p></p>'],
  ])('foreign %s is read first, and not drawn before the reader is there', (html, shown) => {
    expect(isPlainStored(html)).toBe(false);
    expect(standInHtml(html, normalizeStoredHtml)).toBe(shown);
    expect(standInHtml(html, undefined)).toBeNull();
  });

  test.each([
    ['<p>abcdef</p>', 8, '<p>abcde'],
    ['<p>ab</p><p>cd</p>', 11, '<p>ab</p>'],
    ['<p>a &amp; b</p>', 8, '<p>a '],
    ['<p>short</p>', 100, '<p>short</p>'],
  ])('a long text %s is drawn in part (limit %i)', (html, limit, part) => {
    expect(standInPart(html, limit)).toBe(part);
  });
});
