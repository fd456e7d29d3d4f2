import { describe, expect, test } from 'vitest';
import { countWords } from './words';

describe('countWords', () => {
  test.each([
    ['', 0],
    ['<p>One two</p><p>three</p>', 3],
    ['<p>a</p><p>b</p>', 2],
    ['<p>one<br>two</p>', 2],
    ['<p>one<strong>two</strong></p>', 2],
    ['<p>don’t stop, it’s well-known</p>', 4],
    ["<p>rock'n'roll</p>", 1],
    ['<p>1,000 words</p>', 3],
    ['<p>— … – !</p>', 0],
    ['<p>salt &amp; pepper</p>', 3],
    ['<p>caf&eacute; au lait</p>', 3],
    ['<p>don&#8217;t</p>', 1],
    ['<p>one&nbsp;two</p>', 2],
    ['<p>&NBSP;</p>', 1],
    ['<p>Ærøskøbing naïve Σοφία Москва 東京</p>', 5],
    ['<p>cafe\u0301 nai\u0308ve</p>', 2],
    ['<p>हिन्दी भाषा</p>', 2],
    ['<p>𝐁𝐨𝐥𝐝 words</p>', 2],
    // A "<" up to the next ">" reads as a tag, even in text.
    ['<p>a < b and c > d</p>', 2],
    ['<p>a &lt; b</p>', 3],
    // What the editor ignores is not counted, whatever the case of its tags.
    ['<p>one</p><script>var a = 1;</script><STYLE>p { x: y }</Style><p>two</p>', 2],
    ['<p>one<textarea>not <b>this</b></textarea></p>', 1],
    ['<p>one</p><script>never closed', 1],
    ['<p>x <> y</p>', 2],
    ['<p>unclosed <b</p>', 1],
    ["<p>'quoted' -dash</p>", 2],
    ['<P>UPPER</P><H2>Case</H2>', 2],
    ['plain text without tags', 4],
    ['<ul><li><p>one</p><ul><li><p>two</p></li></ul></li></ul>', 2],
  ])('%j counts %i', (html, n) => {
    expect(countWords(html)).toBe(n);
  });

  test('absent or non-string input counts 0', () => {
    expect(countWords(undefined)).toBe(0);
    expect(countWords(null)).toBe(0);
    expect(countWords(42 as unknown as string)).toBe(0);
  });
});
