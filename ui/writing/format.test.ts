// @vitest-environment happy-dom
// @vitest-environment-options { "settings": { "handleDisabledFileLoadingAsSuccess": true } }
import { describe, expect, test } from 'vitest';
import { getSchema } from '@tiptap/core';
import { Schema, type MarkSpec, type Node as PMNode } from '@tiptap/pm/model';
import { bold, br, doc, h, hr, italic, li, ol, p, quote, strike, ul, underline } from './builders';
import { formatCases } from './format.cases';
import { seededRandom } from '../project/generate';
import { normalizeStoredHtml, parseStoredHtml } from './read';
import { serializeDoc, serializeFragment } from './serialise';
import { storedSchema, writingExtensions } from './schema';
import { htmlToText } from '../project/convert';
import { IGNORED_ELEMENTS, LINE_BREAKING } from '../project/elements';
import { countWords } from '../project/words';

/** Tags and attributes a canonical string may hold; anything else means something slipped through. */
const CANONICAL_TAG = /<(\/?)([a-z0-9]+)((?: [a-z]+="[^"]*")*)>/g;
const KEPT_TAGS = new Set([
  'p',
  'h1',
  'h2',
  'h3',
  'blockquote',
  'ul',
  'ol',
  'li',
  'hr',
  'br',
  'strong',
  'em',
  's',
  'u',
]);

function expectOnlyCanonicalMarkup(html: string): void {
  const stray = html.replace(CANONICAL_TAG, (tag, _slash: string, name: string, attrs: string) => {
    const allowed =
      KEPT_TAGS.has(name) && (attrs === '' || (name === 'ol' && /^( start="-?\d+")?( type="[aAiI]")?$/.test(attrs)));
    return allowed ? '' : tag;
  });
  expect(stray).not.toMatch(/[<>]/);
}

describe('the conformance table', () => {
  test.each(formatCases.map((c) => [`${c.group}: ${c.name}`, c] as const))('%s', (_, c) => {
    expect(normalizeStoredHtml(c.stored)).toBe(c.canonical);
    // A canonical string is a fixed point, except for spaces that only preformatted text had kept.
    expect(normalizeStoredHtml(c.canonical)).toBe(c.reread);
    expect(normalizeStoredHtml(c.reread)).toBe(c.reread);
    expectOnlyCanonicalMarkup(c.canonical);
  });
});

describe('serialising the model', () => {
  const cases: [string, PMNode, string][] = [
    ['a single space is not empty', doc(p(' ')), '<p> </p>'],
    ['typed double spaces are kept', doc(p('one  two ')), '<p>one  two </p>'],
    ['empty blocks of every kind are empty', doc(p(), h(2), quote(p()), ul(li(p())), ol({ start: 4 }, li(p()))), ''],
    ['a line break alone is content', doc(p(br())), '<p><br></p>'],
    ['only a scene break', doc(hr()), '<hr><p></p>'],
    ['scene break between paragraphs', doc(p('a'), hr(), p('b')), '<p>a</p><hr><p>b</p>'],
    [
      'a quote ending the document gets a paragraph after it',
      doc(quote(p('a'))),
      '<blockquote><p>a</p></blockquote><p></p>',
    ],
    ['heading levels', doc(h(1, 'a'), h(2, 'b'), h(3, 'c'), p()), '<h1>a</h1><h2>b</h2><h3>c</h3><p></p>'],
    [
      'marks nest by rank however they were added',
      doc(p(underline(strike(italic(bold('x')))))),
      '<p><strong><em><s><u>x</u></s></em></strong></p>',
    ],
    [
      'runs sharing outer marks share elements',
      doc(p(bold('a ', italic('b'), ' c'), 'd')),
      '<p><strong>a <em>b</em> c</strong>d</p>',
    ],
    [
      'a mark ending mid-nest closes the inner ones too',
      doc(p(bold(italic('a')), italic('b'))),
      '<p><strong><em>a</em></strong><em>b</em></p>',
    ],
    ['a marked line break', doc(p(bold('a', br(), 'b'))), '<p><strong>a<br>b</strong></p>'],
    ['ordered list defaults are not written', doc(ol({}, li(p('a'))), p()), '<ol><li><p>a</p></li></ol><p></p>'],
    [
      'ordered list start and type',
      doc(ol({ start: 3, type: 'A' }, li(p('a'))), p()),
      '<ol start="3" type="A"><li><p>a</p></li></ol><p></p>',
    ],
    [
      'nested list inside an item',
      doc(ul(li(p('a'), ol({ type: 'i' }, li(p('b'))))), p()),
      '<ul><li><p>a</p><ol type="i"><li><p>b</p></li></ol></li></ul><p></p>',
    ],
    [
      'only &, <, > and no-break space are escaped',
      doc(p('a & b < c > d\u00a0e "q" \'s\' \u201c\u2014\u2026\u00bd\u2192 \u00e9')),
      '<p>a &amp; b &lt; c &gt; d&nbsp;e "q" \'s\' \u201c\u2014\u2026\u00bd\u2192 \u00e9</p>',
    ],
  ];
  test.each(cases)('%s', (_, model, stored) => {
    expect(serializeDoc(model)).toBe(stored);
  });

  test('two typed spaces are stored as two and read back as one at the next opening', () => {
    const stored = serializeDoc(doc(p('a  b')));
    expect(stored).toBe('<p>a  b</p>');
    expect(serializeDoc(parseStoredHtml(stored))).toBe('<p>a b</p>');
  });

  test('marks nest by our rank even when a schema ranks them the other way round', () => {
    const marks: Record<string, MarkSpec> = {};
    for (const name of ['underline', 'strike', 'italic', 'bold']) marks[name] = storedSchema().spec.marks.get(name)!;
    const reversed = new Schema({ nodes: storedSchema().spec.nodes, marks });
    const read = parseStoredHtml('<p><b><i><s><u>x</u></s></i>y</b></p>', reversed);
    expect(serializeDoc(read)).toBe('<p><strong><em><s><u>x</u></s></em>y</strong></p>');
  });

  test('a copied slice is written without the document rules', () => {
    expect(serializeFragment(doc(h(1, 'a')).content)).toBe('<h1>a</h1>');
    expect(serializeFragment(doc(p()).content)).toBe('<p></p>');
  });
});

describe('reading into the model', () => {
  const cases: [string, string, PMNode][] = [
    ['an empty string is one empty paragraph', '', doc(p())],
    ['a string of markup without content is one empty paragraph', '<div></div><!-- x -->', doc(p())],
    ['headings keep their level', '<h3>x</h3>', doc(h(3, 'x'))],
    ['a stray item becomes a bulleted list with a paragraph', '<li>x</li>', doc(ul(li(p('x'))))],
    [
      'list type and start become attributes',
      '<ol start="5" style="list-style-type:lower-roman"><li>x</li></ol>',
      doc(ol({ start: 5, type: 'i' }, li(p('x')))),
    ],
    ['a marked line break keeps its marks', '<p><em>a<br>b</em></p>', doc(p(italic('a', br(), 'b')))],
  ];
  test.each(cases)('%s', (_, html, expected) => {
    const read = parseStoredHtml(html);
    read.check();
    expect(read.eq(expected)).toBe(true);
  });

  test('reads into the schema it is given, so an editor can take the result as it is', () => {
    const editorSchema = getSchema(writingExtensions({ undoRedo: { depth: 100 }, gapcursor: true }));
    const read = parseStoredHtml('<p><strong>x</strong></p>', editorSchema);
    expect(read.type.schema).toBe(editorSchema);
    expect(read.firstChild!.firstChild!.marks[0].type).toBe(editorSchema.marks.bold);
  });

  test('markup nested far deeper than any page does not exhaust the stack', () => {
    const depth = 20_000;
    const html = '<span>'.repeat(depth) + 'x' + '</span>'.repeat(depth);
    expect(normalizeStoredHtml(html)).toBe('<p>x</p>');
  });
});

describe('the schema', () => {
  test('holds exactly the stored model, whatever editor behaviours are switched on', () => {
    const withBehaviours = getSchema(
      writingExtensions({ undoRedo: {}, dropcursor: {}, gapcursor: true, listKeymap: {}, trailingNode: {} }),
    );
    for (const schema of [storedSchema(), withBehaviours]) {
      expect(Object.keys(schema.nodes).sort()).toEqual([
        'blockquote',
        'bulletList',
        'doc',
        'hardBreak',
        'heading',
        'horizontalRule',
        'listItem',
        'orderedList',
        'paragraph',
        'text',
      ]);
      expect(Object.keys(schema.marks).sort()).toEqual(['bold', 'italic', 'strike', 'underline']);
    }
  });
});

// ---------------------------------------------------------------------------------------------
// Random stored HTML: reading never throws, writing is idempotent, nothing outside the model survives.

function randomHtml(random: () => number): string {
  const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)];
  const words = ['a', 'Ba', 'ça', '&amp;', '&lt;', '&gt;', '&nbsp;', '"', '\u201c', '\u2014', 'x&y', '1<2', '>'];
  const spaces = [' ', '  ', '\n', '\n  ', '\t', '\r\n', ' \f', '&nbsp;', ''];
  const styles = [
    'font-weight:bold',
    'font-weight:400',
    'font-weight:normal',
    'font-weight:700',
    'font-style:italic',
    'font-style:normal',
    'text-decoration:underline',
    'text-decoration:line-through',
    'color:red',
    'list-style-type:lower-alpha',
    'list-style-type:upper-roman',
    'white-space:normal',
  ];
  // `pre` is left out on purpose: the spaces it keeps are ordinary spaces once stored, so a second reading collapses them.
  const inlineTags = [
    'strong',
    'b',
    'em',
    'i',
    's',
    'del',
    'strike',
    'u',
    'span',
    'a',
    'code',
    'sup',
    'font',
    'x-custom',
  ];
  const blockTags = [
    'p',
    'h1',
    'h2',
    'h3',
    'h4',
    'h6',
    'blockquote',
    'ul',
    'ol',
    'li',
    'div',
    'section',
    'table',
    'td',
  ];
  const attrs = () => {
    let out = '';
    if (random() < 0.4) out += ` style="${pick(styles)};${random() < 0.5 ? pick(styles) : ''}"`;
    if (random() < 0.1) out += ' onclick="alert(1)"';
    if (random() < 0.1) out += ` start="${Math.floor(random() * 7) - 2}"`;
    if (random() < 0.1) out += ` type="${pick(['1', 'a', 'A', 'i', 'I', 'disc'])}"`;
    return out;
  };
  const node = (depth: number): string => {
    const r = random();
    if (depth > 5 || r < 0.3) return pick(spaces) + pick(words) + pick(spaces);
    if (r < 0.35)
      return pick([
        '<br>',
        '<hr>',
        '<img src="x" onerror="y">',
        '<!-- c -->',
        '<script>x()</script>',
        '<style>p{}</style>',
      ]);
    const tag = r < 0.7 ? pick(inlineTags) : pick(blockTags);
    const count = Math.floor(random() * 4);
    let inner = '';
    for (let i = 0; i < count; i++) inner += node(depth + 1);
    // Leave some elements unclosed, as hand-edited or truncated markup does.
    return `<${tag}${attrs()}>${inner}${random() < 0.9 ? `</${tag}>` : ''}${pick(spaces)}`;
  };
  let html = '';
  const count = 1 + Math.floor(random() * 5);
  for (let i = 0; i < count; i++) html += node(0);
  return html;
}

describe('random stored HTML', () => {
  test('reads into a valid document, writes back idempotently and keeps only the model', () => {
    const random = seededRandom(20240611);
    for (let run = 0; run < 600; run++) {
      const html = randomHtml(random);
      const read = parseStoredHtml(html);
      read.check();
      const once = serializeDoc(read);
      expect(normalizeStoredHtml(once), html).toBe(once);
      expectOnlyCanonicalMarkup(once);
    }
  });
});

describe('the three readers of stored HTML agree on the kinds of element', () => {
  test.each([...IGNORED_ELEMENTS])('the content of <%s> is text for none of them', (name) => {
    const html = `<p>one</p><${name}>hidden words</${name}><p>two</p>`;
    expect(normalizeStoredHtml(html)).toBe('<p>one</p><p>two</p>');
    expect(htmlToText(html)).toBe('one\n\ntwo');
    expect(countWords(html)).toBe(2);
  });

  // Table parts outside a table are dropped by the HTML parser itself.
  const outsideTables = [...LINE_BREAKING].filter((name) => !/^(?:caption|t[a-z]+)$/.test(name) || name === 'table');
  test.each(outsideTables)('<%s> breaks the line for the editor and for compile', (name) => {
    const html = `<p>one</p><${name}>two</${name}>three`;
    expect(normalizeStoredHtml(html)).toBe('<p>one</p><p>two</p><p>three</p>');
    expect(htmlToText(html).split(/\n+/)).toEqual(['one', 'two', 'three']);
  });
});
