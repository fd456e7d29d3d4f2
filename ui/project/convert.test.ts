import { describe, expect, test } from 'vitest';
import { htmlToMarkdown, htmlToText } from './convert';
import { escapeHtml, todayStamp } from './text';

describe('htmlToText', () => {
  test.each([
    ['', ''],
    ['<p>Hello</p><hr><p>World</p>', 'Hello\n\n#\n\nWorld'],
    ['<ul><li><p>One</p></li><li><p>Two</p></li></ul>', '• One\n\n• Two'],
    ['<ol start="3"><li><p>One</p></li><li><p>Two</p></li></ol>', '• One\n\n• Two'],
    ['<p>first line<br>second line</p>', 'first line\nsecond line'],
    ['<p><strong>bold</strong> and <em>it</em></p>', 'bold and it'],
    ['<p></p><p>  x  </p><p></p>', 'x'],
    ['<h1>Title</h1><p>Text</p>', 'Title\n\nText'],
    ['<p>salt &amp; pepper &lt;3&gt; &quot;q&quot; caf&eacute; &#8217; &#x2014;</p>', 'salt & pepper <3> "q" café ’ —'],
    ['<blockquote><p>one</p><p>two</p></blockquote>', 'one\ntwo'],
    ['<ul><li><p>a</p><p>b</p></li></ul>', '• a\n  b'],
    ['<ul><li><p>a</p><ul><li><p>b</p></li><li><p>c</p></li></ul></li></ul>', '• a\n  • b\n  • c'],
    ['bare text<p>para</p>', 'bare text\n\npara'],
    ['bare <em>inline</em> run', 'bare inline run'],
    ['<p>one</p>\n<p>two</p>\n', 'one\n\ntwo'],
    ['<p>unclosed<p>next', 'unclosed\n\nnext'],
    ['<p>a<script>alert(1)</script>b<!-- note -->c</p>', 'abc'],
  ])('%j', (html, text) => {
    expect(htmlToText(html)).toBe(text);
  });
});

describe('htmlToMarkdown', () => {
  test.each([
    ['', ''],
    ['<p><strong>bold</strong> <em>it</em></p>', '**bold** *it*'],
    ['<ol><li><p>a</p></li><li><p>b</p></li></ol>', '1. a\n2. b'],
    ['<ul><li><p>a</p></li><li><p>b</p></li></ul>', '- a\n- b'],
    ['<p></p><p>x</p>', 'x'],
    ['<h1>One</h1><h2>Two</h2><h3>Three</h3><h3></h3>', '# One\n\n## Two\n\n### Three\n\n### '],
    ['<p>a</p><hr><p>b</p>', 'a\n\n* * *\n\nb'],
    ['<p>a<br>b</p>', 'a  \nb'],
    ['<blockquote><p>one<br>two</p></blockquote>', '> one  \n> two'],
    ['<blockquote><p>one</p><p>two</p></blockquote>', '> one\n> two'],
    [
      '<p><s>gone</s> <u>under</u> <a href="https://x.org">link</a> <a>bare</a></p>',
      '~~gone~~ under [link](https://x.org) [bare]()',
    ],
    ['<p><strong><em>both</em></strong></p>', '***both***'],
    ['<p>*not* _escaped_ #</p>', '*not* _escaped_ #'],
    ['<h4>Small</h4>', 'Small'],
    ['<ul><li><p>a</p><ul><li><p>b</p></li></ul></li></ul>', '- a\n  - b'],
    ['<ol><li><p>a</p><p>more</p></li></ol>', '1. a\n   more'],
    ['bare <strong>text</strong><p>para</p>', 'bare **text**\n\npara'],
    ['<ul></ul><p>x</p>', 'x'],
    ['<p>&amp; &lt;tag&gt;</p>', '& <tag>'],
  ])('%j', (html, md) => {
    expect(htmlToMarkdown(html)).toBe(md);
  });
});

describe('escapeHtml', () => {
  test('escapes the four characters and leaves the single quote', () => {
    expect(escapeHtml(`a & b < c > d "e" 'f'`)).toBe(`a &amp; b &lt; c &gt; d &quot;e&quot; 'f'`);
    expect(escapeHtml(undefined)).toBe('');
    expect(escapeHtml(12)).toBe('12');
  });
});

describe('todayStamp', () => {
  test('is the UTC date with zero-padded parts', () => {
    expect(todayStamp(new Date(Date.UTC(2024, 0, 5, 23, 59)))).toBe('2024-01-05');
    expect(todayStamp(new Date(Date.UTC(987, 11, 31)))).toBe('0987-12-31');
    expect(todayStamp()).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });
});
