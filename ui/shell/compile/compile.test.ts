// @vitest-environment happy-dom
// @vitest-environment-options { "settings": { "handleDisabledFileLoadingAsSuccess": true } }
import { describe, expect, test } from 'vitest';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { countWords, sampleProject } from '../../project';
import {
  defaultCompile,
  newNode,
  type BinderNode,
  type CompileSettings,
  type ProjectMeta,
} from '../../project/records';
import { collectItems, compile, compileFileName, FORMATS, wordEstimate } from './compile';

/** A node of a small manuscript: [id, type, children?, fields?]; the title is the id. */
type Tree = [id: string, type: 'folder' | 'text', children?: Tree[], fields?: Partial<BinderNode>];

function metaOf(
  manuscript: Tree[],
  compile: Partial<CompileSettings> = {},
  fields: Partial<ProjectMeta> = {},
): ProjectMeta {
  const nodes: Record<string, BinderNode> = {};
  const add = ([id, type, children = [], extra = {}]: Tree): string => {
    nodes[id] = newNode(type, id, { id, children: children.map(add), created: 1, modified: 1, ...extra });
    return id;
  };
  add(['ms', 'folder', manuscript]);
  nodes.ms.type = 'draft';
  add(['rs', 'folder', [['note', 'text']]]);
  nodes.rs.type = 'research';
  return {
    version: 1,
    title: 'Salt',
    author: '',
    created: 1,
    nodes,
    top: ['ms', 'rs'],
    draftId: 'ms',
    researchId: 'rs',
    trashId: 'tr',
    labels: [],
    statuses: [],
    targets: { draft: 0, session: 0, deadline: '' },
    compile: { ...defaultCompile(), ...compile },
    ...fields,
  };
}

const run = (meta: ProjectMeta, contents: Record<string, string>, format: CompileSettings['format'], words = 0) =>
  compile({ ...meta, compile: { ...meta.compile, format } }, contents, words);

describe('collecting items', () => {
  test('book order: a document’s children follow it one level deeper; excluded subtrees and other roots are left out', () => {
    const meta = metaOf([
      [
        'ch1',
        'folder',
        [
          [
            'a',
            'text',
            [
              ['a1', 'text'],
              ['a2', 'text', [], { include: false }],
            ],
          ],
        ],
      ],
      ['out', 'folder', [['kept?', 'text']], { include: false }],
      ['ghost', 'text'],
      ['b', 'text'],
    ]);
    meta.nodes.ms.children.splice(2, 0, 'missing');
    const items = collectItems(meta, { a: '<p>A</p>' });
    expect(items.map((i) => [i.kind, i.id, i.depth, i.html])).toEqual([
      ['chapter', 'ch1', 0, undefined],
      ['scene', 'a', 1, '<p>A</p>'],
      ['scene', 'a1', 2, ''],
      ['scene', 'ghost', 0, ''],
      ['scene', 'b', 0, ''],
    ]);
  });
});

describe('word estimate', () => {
  test.each([
    [0, '100'],
    [149, '100'],
    [150, '200'],
    [949, '900'],
    [950, '1,000'],
    [1500, '2,000'],
    [12345, '12,000'],
    [299_600, '300,000'],
  ])('%i words: about %s', (words, about) => {
    expect(wordEstimate(words)).toBe(about);
  });
});

describe('file name', () => {
  test.each([
    ['Notes: Part 1/2', 'md', 'Notes Part 12.md'],
    ['', 'txt', 'Manuscript.txt'],
    [' <|> ', 'html', 'Manuscript.html'],
    ['  A "B" \\ C  ', 'html', 'A B  C.html'],
  ])('%j as %s gives %j', (title, ext, name) => {
    expect(compileFileName(title, ext)).toBe(name);
  });
});

// Two chapters; an empty scene between two written ones; a scene whose text is only a scene break.
const chapterTree: Tree[] = [
  [
    'One',
    'folder',
    [
      ['s1', 'text'],
      ['empty', 'text'],
      ['s2', 'text'],
    ],
  ],
  ['Two', 'folder', [['Deep', 'folder', [['Deeper', 'folder', [['Deepest', 'folder', [['s3', 'text']]]]]]]]],
  ['rule', 'text'],
];
const chapterTexts = {
  s1: '<p>First.</p>',
  empty: '<p></p>',
  s2: '<p>Second &amp; <em>last</em>.</p>',
  s3: '<p>Third.</p>',
  rule: '<hr><p></p>',
};

describe('compiled text', () => {
  test.each<[string, ProjectMeta, Record<string, string>, CompileSettings['format'], string]>([
    [
      'both flags off and nothing written: a single line break',
      metaOf([['c', 'folder', [['s', 'text']]]], { titlePage: false, chapterTitles: false }),
      { s: '<p> </p>' },
      'markdown',
      '\n',
    ],
    [
      'the same in plain text',
      metaOf([['c', 'folder', [['s', 'text']]]], { titlePage: false, chapterTitles: false }),
      {},
      'plain',
      '\n',
    ],
    ['Markdown title page without author is one line', metaOf([]), {}, 'markdown', '# Salt\n'],
    [
      'Markdown title page with author',
      metaOf([], {}, { author: 'Mara <Q>' }),
      {},
      'markdown',
      '# Salt\n\n*by Mara <Q>*\n',
    ],
    [
      'plain title page in capitals (full Unicode mapping) with author',
      metaOf([], {}, { title: 'Straße', author: 'M' }),
      {},
      'plain',
      'STRASSE\nby M\n',
    ],
    ['an empty title reads Untitled', metaOf([], {}, { title: '' }), {}, 'plain', 'UNTITLED\n'],
    [
      'Markdown: heading levels by depth (at most 4); one separator around an empty scene; none across chapters; a lone rule',
      metaOf(chapterTree),
      chapterTexts,
      'markdown',
      '# Salt\n\n## One\n\nFirst.\n\n#\n\nSecond & *last*.\n\n## Two\n\n### Deep\n\n#### Deeper\n\n#### Deepest\n\nThird.\n\n#\n\n* * *\n',
    ],
    [
      'plain text with chapter titles off: chapters still end the run of scenes',
      metaOf(chapterTree, { chapterTitles: false, sceneSep: '' }),
      chapterTexts,
      'plain',
      'SALT\n\nFirst.\n\n#\n\nSecond & last.\n\nThird.\n\n#\n\n#\n',
    ],
  ])('%s', (_, meta, contents, format, text) => {
    const result = run(meta, contents, format);
    expect(result.text).toBe(text);
    expect(result.html).toBe(
      '<pre class="cp-pre">' + text.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;') + '</pre>',
    );
    expect(result.ext).toBe(format === 'markdown' ? 'md' : 'txt');
  });

  test('chapter titles off: two scenes in different chapters are not separated', () => {
    const meta = metaOf(
      [
        ['A', 'folder', [['a', 'text']]],
        ['B', 'folder', [['b', 'text']]],
      ],
      { titlePage: false, chapterTitles: false, sceneSep: '* * *' },
    );
    expect(run(meta, { a: '<p>a</p>', b: '<p>b</p>' }, 'plain').text).toBe('a\n\nb\n');
    expect(run(meta, { a: '<p>a</p>', b: '<p>b</p>' }, 'reader').html).toBe(
      '<div class="cp cp-rd"><div class="cp-scene"><p>a</p></div><div class="cp-scene"><p>b</p></div></div>',
    );
  });
});

describe('compiled HTML', () => {
  test.each<[string, ProjectMeta, Record<string, string>, CompileSettings['format'], number, string]>([
    [
      'both flags off and nothing written: an empty container',
      metaOf([['c', 'folder', [['s', 'text']]]], { titlePage: false, chapterTitles: false }),
      { s: '<p></p>' },
      'manuscript',
      0,
      '<div class="cp cp-ms"></div>',
    ],
    ['the same as a reading copy', metaOf([], { titlePage: false }), {}, 'reader', 0, '<div class="cp cp-rd"></div>'],
    [
      'manuscript title page without author, 12,345 words',
      metaOf([], {}, { title: 'A & "B"' }),
      {},
      'manuscript',
      12345,
      '<div class="cp cp-ms"><section class="cp-title"><div class="cp-tl"></div><div class="cp-tr">about 12,000 words</div><div class="cp-tc"><h1>A &amp; &quot;B&quot;</h1><p>by Author</p></div></section></div>',
    ],
    [
      'manuscript title page with author, 1,500 words',
      metaOf([], {}, { author: 'M <Q>' }),
      {},
      'manuscript',
      1500,
      '<div class="cp cp-ms"><section class="cp-title"><div class="cp-tl">M &lt;Q&gt;</div><div class="cp-tr">about 2,000 words</div><div class="cp-tc"><h1>Salt</h1><p>by M &lt;Q&gt;</p></div></section></div>',
    ],
    [
      'an empty manuscript is about 100 words',
      metaOf([]),
      {},
      'manuscript',
      0,
      '<div class="cp cp-ms"><section class="cp-title"><div class="cp-tl"></div><div class="cp-tr">about 100 words</div><div class="cp-tc"><h1>Salt</h1><p>by Author</p></div></section></div>',
    ],
    [
      'reading copy title page with author',
      metaOf([], {}, { author: 'M' }),
      {},
      'reader',
      0,
      '<div class="cp cp-rd"><section class="cp-title"><h1>Salt</h1><p>M</p></section></div>',
    ],
    [
      'reading copy title page, no author',
      metaOf([]),
      {},
      'reader',
      0,
      '<div class="cp cp-rd"><section class="cp-title"><h1>Salt</h1></section></div>',
    ],
    [
      'one separator around an empty scene, none across chapters, the same chapter element at every depth, a lone rule left out',
      metaOf(
        [
          [
            'One & two',
            'folder',
            [
              ['s1', 'text'],
              ['empty', 'text'],
              ['s2', 'text'],
            ],
          ],
          ['Two', 'folder', [['Deep', 'folder', [['s3', 'text']]]]],
          ['rule', 'text'],
        ],
        { titlePage: false, sceneSep: '<*>' },
      ),
      chapterTexts,
      'reader',
      0,
      '<div class="cp cp-rd"><h2 class="cp-ch">One &amp; two</h2><div class="cp-scene"><p>First.</p></div><p class="cp-sep">&lt;*&gt;</p>' +
        '<div class="cp-scene"><p>Second &amp; <em>last</em>.</p></div><h2 class="cp-ch">Two</h2><h2 class="cp-ch">Deep</h2><div class="cp-scene"><p>Third.</p></div></div>',
    ],
    [
      'a stored format that is none of the four compiles as a standard manuscript',
      metaOf([['s', 'text']], { titlePage: false }),
      { s: '<p>x</p>' },
      'docx' as CompileSettings['format'],
      0,
      '<div class="cp cp-ms"><div class="cp-scene"><p>x</p></div></div>',
    ],
  ])('%s', (_, meta, contents, format, words, fragment) => {
    const result = run(meta, contents, format, words);
    expect(result.html).toBe(fragment);
    expect(result.ext).toBe('html');
  });

  test('the file: document, escaped title, the format’s stylesheet, the fragment', () => {
    const meta = metaOf([['s', 'text']], { titlePage: false }, { title: 'Salt & <Sea>' });
    const { text, html } = run(meta, { s: '<p>x</p>' }, 'reader');
    expect(
      text.startsWith(
        '<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1"><title>Salt &amp; &lt;Sea&gt;</title><style>.cp-rd{font-family:"Newsreader"',
      ),
    ).toBe(true);
    expect(
      text.endsWith(
        '.cp-rd blockquote{margin:1em 2em;font-style:italic}</style></head><body>' + html + '</body></html>',
      ),
    ).toBe(true);
  });
});

/** Every element and attribute of an HTML fragment, as "tag" and "tag[attribute]". */
function markupOf(html: string): string[] {
  const box = document.createElement('div');
  box.innerHTML = html;
  return [...box.querySelectorAll('*')].flatMap((el) => [
    el.localName,
    ...[...el.attributes].map((a) => `${el.localName}[${a.name}]`),
  ]);
}

describe('scene text in the HTML formats', () => {
  const hostile =
    '<p onclick="steal()">Hi <img src="http://evil.example/x.png" onerror="steal()"><a href="javascript:steal()">there</a></p>' +
    '<script>steal()</script><style>body{display:none}</style><iframe srcdoc="<script>steal()</script>"></iframe>' +
    '<div class="cp-title" style="position:fixed"><b>bold</b></div></div></section><svg><circle onload="steal()"/></svg>' +
    '<ol start="3" type="i" reversed><li>x</li></ol><strong>unclosed';

  test.each(['manuscript', 'reader'] as const)(
    '%s: a hostile scene yields nothing outside the document model',
    (format) => {
      const meta = metaOf(
        [
          ['s', 'text'],
          ['t', 'text'],
        ],
        { titlePage: false, chapterTitles: false },
      );
      const { html } = run(meta, { s: hostile, t: '<p>after</p>' }, format);
      const model = new Set([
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
        'ol[start]',
        'ol[type]',
      ]);
      const ours = new Set(['div', 'div[class]', 'p[class]']);
      expect(markupOf(html).filter((m) => !model.has(m) && !ours.has(m))).toEqual([]);
      expect(html).not.toMatch(/steal|evil/);
      // The scene stays inside its container, and nothing of it runs on into the next scene.
      expect(html.endsWith('<p class="cp-sep">#</p><div class="cp-scene"><p>after</p></div></div>')).toBe(true);
      expect(html).toContain('<ol start="3" type="i"><li><p>x</p></li></ol>');
    },
  );

  test('text our editor wrote goes in unchanged, spaces and entities included', () => {
    const texts = [
      '<p>Two  spaces, a&nbsp;no-break, &amp; &lt;tags&gt; and “quotes” — </p><hr><p></p>',
      '<h2>Head</h2><blockquote><p>q</p></blockquote><ul><li><p>a</p><ol start="3" type="A"><li><p>b</p></li></ol></li></ul><p><strong><em>bi</em></strong><s>s</s><u>u</u>a<br>b</p>',
    ];
    const meta = metaOf(
      [
        ['a', 'text'],
        ['b', 'text'],
      ],
      { titlePage: false },
    );
    expect(run(meta, { a: texts[0], b: texts[1] }, 'manuscript').html).toBe(
      `<div class="cp cp-ms"><div class="cp-scene">${texts[0]}</div><p class="cp-sep">#</p><div class="cp-scene">${texts[1]}</div></div>`,
    );
  });
});

describe('the sample project', () => {
  const { meta, contents } = sampleProject();
  const words = collectItems(meta, contents).reduce((sum, item) => sum + countWords(item.html ?? ''), 0);
  test.each(FORMATS.map((f) => [f.id, f.ext] as const))('%s matches its fixture', (format, ext) => {
    const fixture = readFileSync(join(import.meta.dirname, 'fixtures', `sample-${format}.${ext}`), 'utf8');
    expect(run(meta, contents, format, words).text).toBe(fixture);
  });
});
