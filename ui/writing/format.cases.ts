/**
 * Conformance table of the stored format: a stored (or pasted) string, and the canonical string
 * it reads and writes back as. Plain data with no imports, so that the same table runs under
 * Vitest and inside a real browser page.
 */

/**
 * One row: reading `stored` and serialising the result gives exactly `canonical`; reading `canonical`
 * gives `reread`, which is `canonical` itself except where preformatted whitespace was kept.
 */
export interface FormatCase {
  group: string;
  name: string;
  stored: string;
  canonical: string;
  reread: string;
}

const rows: [group: string, name: string, stored: string, canonical: string, reread?: string][] = [
  // The empty document
  ['empty', 'the empty string', '', ''],
  ['empty', 'only empty paragraphs', '<p></p><p></p>', ''],
  ['empty', 'only an empty bulleted list', '<ul><li></li></ul>', ''],
  [
    'empty',
    'empty heading, quote and list item',
    '<h2></h2><blockquote><p></p></blockquote><ol><li><p></p></li></ol>',
    '',
  ],
  ['empty', 'whitespace only', ' \n\t <p>  </p>  ', ''],
  ['empty', 'markup without content', '<div><span></span></div><img src="a.png">', ''],
  ['empty', 'a no-break space is text', '<p>&nbsp;</p>', '<p>&nbsp;</p>'],
  ['empty', 'a lone line break is content', '<br>', '<p><br></p>'],
  ['empty', 'a lone scene break', '<hr>', '<hr><p></p>'],

  // Blocks
  ['blocks', 'paragraphs written back to back', '<p>One</p>\n\n<p>Two</p>', '<p>One</p><p>Two</p>'],
  ['blocks', 'three heading levels', '<h1>A</h1><h2>B</h2><h3>C</h3><p></p>', '<h1>A</h1><h2>B</h2><h3>C</h3><p></p>'],
  [
    'blocks',
    'h4 to h6 become paragraphs',
    '<h4>Four</h4><h5>Five</h5><h6>Six</h6>',
    '<p>Four</p><p>Five</p><p>Six</p>',
  ],
  [
    'blocks',
    'template sheet: headings each followed by an empty paragraph',
    '<h2>Role</h2><p></p><h2>Appearance</h2><p></p>',
    '<h2>Role</h2><p></p><h2>Appearance</h2><p></p>',
  ],
  [
    'blocks',
    'a block quote of two paragraphs',
    '<blockquote><p>a</p><p>b</p></blockquote><p></p>',
    '<blockquote><p>a</p><p>b</p></blockquote><p></p>',
  ],
  [
    'blocks',
    'nested block quotes',
    '<blockquote><blockquote><p>deep</p></blockquote></blockquote><p>x</p>',
    '<blockquote><blockquote><p>deep</p></blockquote></blockquote><p>x</p>',
  ],
  ['blocks', 'scene breaks between scenes', '<p>a</p><hr><p>b</p><hr/><p>c</p>', '<p>a</p><hr><p>b</p><hr><p>c</p>'],
  ['blocks', 'adjacent scene breaks', '<hr><hr><p>x</p>', '<hr><hr><p>x</p>'],
  ['blocks', 'line breaks without slash', '<p>a<br/>b<br />c</p>', '<p>a<br>b<br>c</p>'],

  // Trailing paragraph
  ['trailing paragraph', 'after a heading', '<p>a</p><h1>b</h1>', '<p>a</p><h1>b</h1><p></p>'],
  ['trailing paragraph', 'after a list', '<ul><li><p>a</p></li></ul>', '<ul><li><p>a</p></li></ul><p></p>'],
  [
    'trailing paragraph',
    'after a quote ending in a paragraph',
    '<blockquote><p>a</p></blockquote>',
    '<blockquote><p>a</p></blockquote><p></p>',
  ],
  ['trailing paragraph', 'after a scene break', '<p>a</p><hr>', '<p>a</p><hr><p></p>'],
  ['trailing paragraph', 'not doubled when present', '<h1>a</h1><p></p>', '<h1>a</h1><p></p>'],

  // Lists
  [
    'lists',
    'bare text in an item gets its paragraph',
    '<ul><li>one</li><li>two</li></ul>',
    '<ul><li><p>one</p></li><li><p>two</p></li></ul><p></p>',
  ],
  [
    'lists',
    'an empty item holds one empty paragraph',
    '<ul><li>a</li><li></li></ul>',
    '<ul><li><p>a</p></li><li><p></p></li></ul><p></p>',
  ],
  [
    'lists',
    'item text and a nested list',
    '<ul><li>a<ul><li>b</li></ul></li></ul>',
    '<ul><li><p>a</p><ul><li><p>b</p></li></ul></li></ul><p></p>',
  ],
  [
    'lists',
    'a list directly inside a list joins the item above',
    '<ul><li>a</li><ul><li>b</li></ul></ul>',
    '<ul><li><p>a</p><ul><li><p>b</p></li></ul></li></ul><p></p>',
  ],
  [
    'lists',
    'an item opening with a nested list gets an empty paragraph first',
    '<ul><li><ul><li>b</li></ul></li></ul>',
    '<ul><li><p></p><ul><li><p>b</p></li></ul></li></ul><p></p>',
  ],
  [
    'lists',
    'item with several blocks',
    '<ol><li><p>a</p><blockquote><p>q</p></blockquote><hr></li></ol>',
    '<ol><li><p>a</p><blockquote><p>q</p></blockquote><hr></li></ol><p></p>',
  ],
  [
    'lists',
    'list items without a list share one bulleted list',
    '<li>a</li><li>b</li><p>c</p><li>d</li>',
    '<ul><li><p>a</p></li><li><p>b</p></li></ul><p>c</p><ul><li><p>d</p></li></ul><p></p>',
  ],
  ['lists', 'an empty list still has one item', '<ol></ol><p>x</p>', '<ol><li><p></p></li></ol><p>x</p>'],
  ['lists', 'ordered list from 1 is a bare ol', '<ol start="1"><li>a</li></ol>', '<ol><li><p>a</p></li></ol><p></p>'],
  [
    'lists',
    'start other than 1 is kept',
    '<ol start="3"><li>a</li></ol>',
    '<ol start="3"><li><p>a</p></li></ol><p></p>',
  ],
  [
    'lists',
    'start 0 and negative starts are kept',
    '<ol start="0"><li>a</li></ol><ol start="-2"><li>b</li></ol>',
    '<ol start="0"><li><p>a</p></li></ol><ol start="-2"><li><p>b</p></li></ol><p></p>',
  ],
  [
    'lists',
    'start read as a base-10 integer',
    '<ol start=" 07x"><li>a</li></ol>',
    '<ol start="7"><li><p>a</p></li></ol><p></p>',
  ],
  [
    'lists',
    'a start that is not a number counts from 1',
    '<ol start="three"><li>a</li></ol>',
    '<ol><li><p>a</p></li></ol><p></p>',
  ],
  [
    'lists',
    'type attribute a, A, i, I',
    '<ol type="a"><li>a</li></ol><ol type="A"><li>b</li></ol><ol type="i"><li>c</li></ol><ol type="I"><li>d</li></ol>',
    '<ol type="a"><li><p>a</p></li></ol><ol type="A"><li><p>b</p></li></ol><ol type="i"><li><p>c</p></li></ol><ol type="I"><li><p>d</p></li></ol><p></p>',
  ],
  [
    'lists',
    'type 1 is not written',
    '<ol type="1" start="2"><li>a</li></ol>',
    '<ol start="2"><li><p>a</p></li></ol><p></p>',
  ],
  [
    'lists',
    'start and type together',
    '<ol type="i" start="4"><li>a</li></ol>',
    '<ol start="4" type="i"><li><p>a</p></li></ol><p></p>',
  ],
  [
    'lists',
    'type from the list style: upper-roman',
    '<ol style="list-style-type: upper-roman"><li>a</li></ol>',
    '<ol type="I"><li><p>a</p></li></ol><p></p>',
  ],
  [
    'lists',
    'type from the list style: lower-roman',
    '<ol style="list-style-type:lower-roman"><li>a</li></ol>',
    '<ol type="i"><li><p>a</p></li></ol><p></p>',
  ],
  [
    'lists',
    'type from the list style: upper-alpha and upper-latin',
    '<ol style="list-style-type:upper-alpha"><li>a</li></ol><ol style="list-style-type:upper-latin"><li>b</li></ol>',
    '<ol type="A"><li><p>a</p></li></ol><ol type="A"><li><p>b</p></li></ol><p></p>',
  ],
  [
    'lists',
    'type from the list style: lower-alpha and lower-latin',
    '<ol style="list-style-type:lower-alpha"><li>a</li></ol><ol style="list-style-type:lower-latin"><li>b</li></ol>',
    '<ol type="a"><li><p>a</p></li></ol><ol type="a"><li><p>b</p></li></ol><p></p>',
  ],
  [
    'lists',
    'other list styles give no type',
    '<ol style="list-style-type:decimal"><li>a</li></ol><ol style="list-style-type:lower-greek"><li>b</li></ol>',
    '<ol><li><p>a</p></li></ol><ol><li><p>b</p></li></ol><p></p>',
  ],
  [
    'lists',
    'type from the first item\u2019s style',
    '<ol><li style="list-style-type:lower-alpha">a</li><li style="list-style-type:upper-roman">b</li></ol>',
    '<ol type="a"><li><p>a</p></li><li><p>b</p></li></ol><p></p>',
  ],
  [
    'lists',
    'the type attribute wins over styles',
    '<ol type="A" style="list-style-type:lower-roman"><li style="list-style-type:lower-alpha">a</li></ol>',
    '<ol type="A"><li><p>a</p></li></ol><p></p>',
  ],
  [
    'lists',
    'the list\u2019s own style wins over its item\u2019s',
    '<ol style="list-style-type:upper-roman"><li style="list-style-type:lower-alpha">a</li></ol>',
    '<ol type="I"><li><p>a</p></li></ol><p></p>',
  ],
  [
    'lists',
    'an unknown type attribute gives no type',
    '<ol type="disc"><li>a</li></ol>',
    '<ol><li><p>a</p></li></ol><p></p>',
  ],
  [
    'lists',
    'bulleted lists carry no attributes',
    '<ul type="square" start="3" style="list-style-type:upper-roman"><li>a</li></ul>',
    '<ul><li><p>a</p></li></ul><p></p>',
  ],

  // Character styles
  [
    'marks',
    'each mark element',
    '<p><strong>a</strong><b>b</b><em>c</em><i>d</i><s>e</s><del>f</del><strike>g</strike><u>h</u></p>',
    '<p><strong>ab</strong><em>cd</em><s>efg</s><u>h</u></p>',
  ],
  [
    'marks',
    'bold italic nests strong outside em',
    '<p><em><strong>x</strong></em></p>',
    '<p><strong><em>x</em></strong></p>',
  ],
  [
    'marks',
    'all four nest in rank order',
    '<p><u><s><i><b>x</b></i></s></u></p>',
    '<p><strong><em><s><u>x</u></s></em></strong></p>',
  ],
  [
    'marks',
    'a bold sentence with one italic word is one strong',
    '<p><b>A </b><b><i>bold</i></b><b> word.</b></p>',
    '<p><strong>A <em>bold</em> word.</strong></p>',
  ],
  [
    'marks',
    'outer elements are not shared across a lower-ranked run',
    '<p><em>a</em><strong><em>b</em></strong></p>',
    '<p><em>a</em><strong><em>b</em></strong></p>',
  ],
  [
    'marks',
    'inner marks close and reopen around a change',
    '<p><strong><u>a</u>b<u>c</u></strong></p>',
    '<p><strong><u>a</u>b<u>c</u></strong></p>',
  ],
  [
    'marks',
    'a line break inside bold text stays inside',
    '<p><strong>a<br>b</strong></p>',
    '<p><strong>a<br>b</strong></p>',
  ],
  ['marks', 'b styled font-weight normal is not bold', '<p><b style="font-weight: normal">x</b></p>', '<p>x</p>'],
  [
    'marks',
    'span styled font-weight 700 is bold',
    '<p><span style="font-weight:700">x</span></p>',
    '<p><strong>x</strong></p>',
  ],
  [
    'marks',
    'bold weights: bold, bolder, 500, 600, 900, 5000',
    '<p><span style="font-weight:bold">a</span><span style="font-weight:bolder">b</span><span style="font-weight:500">c</span><span style="font-weight:600">d</span><span style="font-weight:900">e</span><span style="font-weight:5000">f</span> g</p>',
    '<p><strong>abcdef</strong> g</p>',
  ],
  [
    'marks',
    'weights that are not bold: 450, 300, lighter, normal',
    '<p><span style="font-weight:450">a</span><span style="font-weight:300">b</span><span style="font-weight:lighter">c</span><span style="font-weight:normal">d</span></p>',
    '<p>abcd</p>',
  ],
  [
    'marks',
    'font-weight 400 removes bold from its content',
    '<p><strong>a<span style="font-weight:400">b</span>c</strong></p>',
    '<p><strong>a</strong>b<strong>c</strong></p>',
  ],
  [
    'marks',
    'font-weight normal does not remove bold',
    '<p><strong>a<span style="font-weight:normal">b</span></strong></p>',
    '<p><strong>ab</strong></p>',
  ],
  ['marks', 'b styled font-weight 400 is not bold', '<p><b style="font-weight:400">x</b></p>', '<p>x</p>'],
  [
    'marks',
    'word-processor wrapper: normal b around weighted spans',
    '<b style="font-weight:normal;" id="docs-internal-guid-1"><p><span style="font-weight:700">Bold</span><span style="font-weight:400"> plain</span></p></b>',
    '<p><strong>Bold</strong> plain</p>',
  ],
  ['marks', 'i styled font-style normal is not italic', '<p><i style="font-style:normal">x</i></p>', '<p>x</p>'],
  ['marks', 'font-style italic is italic', '<p><span style="font-style:italic">x</span></p>', '<p><em>x</em></p>'],
  [
    'marks',
    'font-style normal removes italic',
    '<p><em>a<span style="font-style:normal">b</span></em></p>',
    '<p><em>a</em>b</p>',
  ],
  [
    'marks',
    'text-decoration line-through and underline',
    '<p><span style="text-decoration:line-through">a</span><span style="text-decoration: underline">b</span><span style="text-decoration:underline line-through red">c</span></p>',
    '<p><s>a</s><u>b</u><s><u>c</u></s></p>',
  ],
  [
    'marks',
    'text-decoration none removes nothing',
    '<p><u>a<span style="text-decoration:none">b</span></u></p>',
    '<p><u>ab</u></p>',
  ],
  [
    'marks',
    'styles on a block element mark its text',
    '<p style="font-weight:bold;font-style:italic">x</p>',
    '<p><strong><em>x</em></strong></p>',
  ],
  [
    'marks',
    'style names and values in any case, with !important',
    '<p><span style="FONT-WEIGHT: BOLD !important; Font-Style:Italic">x</span></p>',
    '<p><strong><em>x</em></strong></p>',
  ],
  [
    'marks',
    'the last declaration of a property wins',
    '<p><span style="font-weight:bold; font-weight:400">x</span></p>',
    '<p>x</p>',
  ],
  [
    'marks',
    'a semicolon inside a quoted value does not end the declaration',
    '<p><span style="font-family:&quot;a;font-weight:bold&quot;">x</span></p>',
    '<p>x</p>',
  ],

  // Elements outside the model
  [
    'dropped',
    'a link keeps its text and loses its address',
    '<p>See <a href="https://example.com/">the site</a>.</p>',
    '<p>See the site.</p>',
  ],
  [
    'dropped',
    'typed addresses stay text',
    '<p>https://example.com/a?b=1&amp;c=2</p>',
    '<p>https://example.com/a?b=1&amp;c=2</p>',
  ],
  [
    'dropped',
    'inline code, superscript and spans keep their text',
    '<p><code>x</code><sup>2</sup><span>y</span><font color="red">z</font><mark>w</mark></p>',
    '<p>x2yzw</p>',
  ],
  ['dropped', 'an image leaves nothing', '<p>a<img src="x.png" alt="pic">b</p>', '<p>ab</p>'],
  ['dropped', 'a div starts a paragraph of its own', '<p>a</p><div>b</div>c', '<p>a</p><p>b</p><p>c</p>'],
  ['dropped', 'nested divs end the paragraph in progress', '<div>a<div>b</div>c</div>', '<p>a</p><p>b</p><p>c</p>'],
  [
    'dropped',
    'section, article and table cells become paragraphs',
    '<section><p>a</p></section><article>b</article><table><tr><td>c</td><td>d</td></tr></table>',
    '<p>a</p><p>b</p><p>c</p><p>d</p>',
  ],
  [
    'dropped',
    'a div inside an item',
    '<ul><li><div>a</div><div>b</div></li></ul>',
    '<ul><li><p>a</p><p>b</p></li></ul><p></p>',
  ],
  ['dropped', 'a div inside a heading splits it', '<h1>a<div>b</div></h1>', '<h1>a</h1><p>b</p>'],
  ['dropped', 'comments leave nothing', '<p>a<!-- note -->b</p><!-- end -->', '<p>ab</p>'],
  [
    'ignored',
    'head, title and style content',
    '<html><head><title>Title</title><style>p { color: red }</style></head><body><p>Body</p></body></html>',
    '<p>Body</p>',
  ],
  [
    'ignored',
    'script and noscript content',
    '<p>a<script>document.write("x")</script>b</p><noscript><p>enable scripts</p></noscript>',
    '<p>ab</p>',
  ],
  ['ignored', 'object content', '<p>a<object data="x.swf"><p>fallback</p></object>b</p>', '<p>ab</p>'],
  ['ignored', 'title and style in the body', '<title>T</title><style>.x{}</style><p>x</p>', '<p>x</p>'],

  // Fitting content to the model
  ['fitting', 'bare text at the top level', 'Hello <b>world</b>', '<p>Hello <strong>world</strong></p>'],
  [
    'fitting',
    'bare text inside a quote',
    '<blockquote>a<p>b</p>c</blockquote>',
    '<blockquote><p>a</p><p>b</p><p>c</p></blockquote><p></p>',
  ],
  [
    'fitting',
    'an empty quote holds an empty paragraph',
    '<blockquote></blockquote><p>x</p>',
    '<blockquote><p></p></blockquote><p>x</p>',
  ],
  [
    'fitting',
    'a line break opens a paragraph',
    '<blockquote><br>x</blockquote>',
    '<blockquote><p><br>x</p></blockquote><p></p>',
  ],

  // Whitespace
  [
    'whitespace',
    'runs of spaces, tabs, line feeds and form feeds become one space',
    '<p>a \t\n\f  b\r\nc</p>',
    '<p>a b c</p>',
  ],
  ['whitespace', 'two typed spaces read as one', '<p>one  two</p>', '<p>one two</p>'],
  [
    'whitespace',
    'space at the start of a block is dropped',
    '<p>   a</p><h1> b</h1><li> c</li>',
    '<p>a</p><h1>b</h1><ul><li><p>c</p></li></ul><p></p>',
  ],
  ['whitespace', 'trailing whitespace is dropped', '<p>a   </p><p>b <em>c </em> </p>', '<p>a</p><p>b <em>c</em></p>'],
  ['whitespace', 'space after a line break is dropped, before it kept', '<p>a <br>  b</p>', '<p>a <br>b</p>'],
  [
    'whitespace',
    'a run across element boundaries is one space',
    '<p>a <b> b</b> <i> c</i></p>',
    '<p>a <strong>b</strong> <em>c</em></p>',
  ],
  [
    'whitespace',
    'a space of its own between marked words is kept',
    '<p><b>a</b> <i>b</i></p>',
    '<p><strong>a</strong> <em>b</em></p>',
  ],
  [
    'whitespace',
    'no-break spaces survive',
    '<p>&nbsp; a&nbsp;&nbsp;b &nbsp;</p>',
    '<p>&nbsp; a&nbsp;&nbsp;b &nbsp;</p>',
  ],
  [
    'whitespace',
    'line-feed text nodes are removed before anything else',
    '<p><b>a</b>\n<i>b</i></p>',
    '<p><strong>a</strong><em>b</em></p>',
  ],
  [
    'whitespace',
    'a line feed and exactly two spaces is removed too',
    '<p><b>a</b>\n  <i>b</i></p>',
    '<p><strong>a</strong><em>b</em></p>',
  ],
  [
    'whitespace',
    'a line feed and three spaces is ordinary whitespace',
    '<p><b>a</b>\n   <i>b</i></p>',
    '<p><strong>a</strong> <em>b</em></p>',
  ],
  [
    'whitespace',
    'one tag per line reads as if it had none',
    '<ul>\n  <li>\n    <p>a</p>\n  </li>\n  <li>b</li>\n</ul>\n<p>c</p>\n',
    '<ul><li><p>a</p></li><li><p>b</p></li></ul><p>c</p>',
  ],
  // Spaces kept from preformatted text are plain spaces once stored, so the next reading collapses them.
  [
    'whitespace',
    'pre keeps spaces and turns line feeds into line breaks',
    '<pre>a  b\n  c</pre>',
    '<p>a  b<br>  c</p>',
    '<p>a b<br>c</p>',
  ],
  ['whitespace', 'pre text keeps its trailing spaces', '<pre>x  </pre>', '<p>x  </p>', '<p>x</p>'],
  [
    'whitespace',
    'a white-space style containing pre preserves too',
    '<p>a  <span style="white-space: pre-wrap">  b  \nc</span>  d</p>',
    '<p>a   b  <br>c d</p>',
    '<p>a b <br>c d</p>',
  ],
  [
    'whitespace',
    'pre inside a paragraph-level element keeps single spaces stable',
    '<div><pre>one two\nthree</pre></div>',
    '<p>one two<br>three</p>',
  ],
  // Documents hold no tabs: a tab kept here would be stored, then read as a space or nothing.
  [
    'whitespace',
    'a tab in preformatted text is a space between words and nothing at the start of a line',
    '<pre>\tIt was\t \ta night\n\t\tthen</pre>',
    '<p>It was a night<br>then</p>',
  ],
  [
    'whitespace',
    "a word processor's tab span indents nothing and joins words with a space",
    '<p><span style="white-space:pre">\t</span>It was<span style="white-space:pre">\t</span>night</p>',
    '<p>It was night</p>',
  ],
  ['whitespace', 'white-space nowrap collapses', '<p><span style="white-space:nowrap">a   b</span></p>', '<p>a b</p>'],

  // Escaping
  [
    'escaping',
    'ampersand, less-than, greater-than and no-break space are escaped',
    '<p>&amp; &lt;b&gt; &nbsp;</p>',
    '<p>&amp; &lt;b&gt; &nbsp;</p>',
  ],
  ['escaping', 'quotes are written as they are', '<p>&quot;a&quot; &#39;b&#39; "c"</p>', '<p>"a" \'b\' "c"</p>'],
  [
    'escaping',
    'typographic characters are written as themselves',
    '<p>&ldquo;Hi&rdquo; &mdash; &hellip; &rarr; &frac12; &copy; \u2019</p>',
    '<p>\u201cHi\u201d \u2014 \u2026 \u2192 \u00bd \u00a9 \u2019</p>',
  ],
  ['escaping', 'a bare ampersand and greater-than read as text', '<p>Q&A > x</p>', '<p>Q&amp;A &gt; x</p>'],

  // Attributes and elements that must not survive
  [
    'hostile',
    'attributes on kept elements are dropped',
    '<p class="x" id="y" dir="rtl" lang="fr" style="color:red" data-pm-slice="1 1 []" onclick="alert(1)">a</p>',
    '<p>a</p>',
  ],
  [
    'hostile',
    'event handlers and styles on marks are dropped',
    '<p><strong onmouseover="steal()" style="color:red;background:url(javascript:x)">a</strong><em class="c" title="t">b</em></p>',
    '<p><strong>a</strong><em>b</em></p>',
  ],
  [
    'hostile',
    'script and javascript links',
    '<p><a href="javascript:alert(1)" onclick="x()">click</a><script>alert(2)</script></p>',
    '<p>click</p>',
  ],
  [
    'hostile',
    'images and frames with handlers',
    '<img src="x" onerror="alert(1)"><iframe src="https://evil.example/">fallback</iframe><p>ok</p>',
    '<p>ok</p>',
  ],
  [
    'hostile',
    'svg with handlers keeps only its text',
    '<svg onload="alert(1)"><text>t</text><script>alert(2)</script></svg>',
    '<p>t</p>',
  ],
  [
    'hostile',
    'markup-looking text stays text',
    '<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>',
    '<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>',
  ],
  [
    'hostile',
    'form controls and embeds leave no elements',
    '<form action="x"><input value="v" onfocus="x()"><button onclick="y()">Go</button></form><embed src="x"><video src="v"></video>',
    '<p>Go</p>',
  ],
  [
    'hostile',
    'attributes on lists other than start and type are dropped',
    '<ol start="2" type="a" reversed class="c" onclick="x" style="color:red"><li value="9" onclick="y">a</li></ol>',
    '<ol start="2" type="a"><li><p>a</p></li></ol><p></p>',
  ],
  [
    'hostile',
    'meta and link elements leave nothing',
    '<meta http-equiv="refresh" content="0;url=x"><link rel="stylesheet" href="x.css"><base href="https://evil.example/"><p>a</p>',
    '<p>a</p>',
  ],
];

/** Every row of the conformance table, in order. */
export const formatCases: readonly FormatCase[] = rows.map(([group, name, stored, canonical, reread]) => ({
  group,
  name,
  stored,
  canonical,
  reread: reread ?? canonical,
}));
