import { describe, expect, test } from 'vitest';
import { app, updateNode } from '../project';
import { newNode, type BinderNode, type ProjectMeta } from '../project/records';
import { installSmallTree, resetModel } from '../project/testing';
import { searchProject, SEARCH_LIMIT } from './search';

type Tree = [id: string, type: BinderNode['type'], children?: Tree[], fields?: Partial<BinderNode>];

function metaOf(top: Tree[]): ProjectMeta {
  const nodes: Record<string, BinderNode> = {};
  // Parents enter the table before their children, as a project built item by item has them.
  const add = ([id, type, children = [], fields = {}]: Tree): string => {
    nodes[id] = newNode(type, id, { id, created: 1, modified: 1, ...fields });
    nodes[id].children = children.map(add);
    return id;
  };
  return {
    version: 1,
    title: 'P',
    author: '',
    created: 1,
    nodes,
    top: top.map(add),
    draftId: 'Manuscript',
    researchId: 'Research',
    trashId: 'Trash',
    labels: [],
    statuses: [],
    targets: { draft: 0, session: 0, deadline: '' },
    compile: { format: 'manuscript', titlePage: true, chapterTitles: true, sceneSep: '#' },
  };
}

const LONG = 'Mara walked the causeway at dawn, counting the tide posts as she went; the salt crust cracked.';

const meta = metaOf([
  [
    'Manuscript',
    'draft',
    [
      [
        'Chapter Salt',
        'folder',
        [
          ['Pans', 'text', [], { title: 'Salt pans', synopsis: 'Mara rakes salt.' }],
          ['Bold one', 'text', [], { notes: 'make this strong' }],
          ['Amp', 'text', [], { synopsis: 'salt & pepper on the table' }],
        ],
      ],
      ['Été', 'text'],
    ],
  ],
  ['Research', 'research', [['Notes', 'text', [], { notes: 'Salt prices, 1820' }]]],
  ['Trash', 'trash', [['Old salt', 'text']]],
]);
const contents = {
  Pans: '<p>Salt, everywhere.</p>',
  'Bold one': '<p>Some <strong>words</strong> here.</p>',
  Amp: '<p>Salt &amp; pepper</p>',
  Été: `<p>Ten chars: tide here.</p><p>${LONG}</p><p>\n\nEnd   of   it   <em>all</em>.</p>`,
};

const search = (q: string) => searchProject(meta, contents, q).map((r) => [r.title, r.place, r.snippet]);

describe('project search', () => {
  test.each<[string, string, [string, string, string][]]>([
    ['spaces only show the tree', '   ', []],
    [
      'titles (synopsis as the snippet, even when the text matches too), then text, then notes; roots are never listed; Trash items are',
      ' SALT ',
      [
        ['Chapter Salt', 'Manuscript', ''],
        ['Salt pans', 'Manuscript › Chapter Salt', 'Mara rakes salt.'],
        ['Amp', 'Manuscript › Chapter Salt', 'Salt & pepper…'],
        ['Été', 'Manuscript', '…e tide posts as she went; the salt crust cracked. End of it all.…'],
        ['Notes', 'Research', ''],
        ['Old salt', 'Trash', ''],
      ],
    ],
    [
      'a word 10 characters into the text: no leading ellipsis, always a trailing one',
      'tide here',
      [['Été', 'Manuscript', 'Ten chars: tide here. Mara walked the causeway at dawn, counting the …']],
    ],
    [
      'a match in the markup alone is no match in the text: the notes still count',
      'strong',
      [['Bold one', 'Manuscript › Chapter Salt', '']],
    ],
    ['nor does markup alone list an item', 'p>', []],
    [
      'characters the stored text writes as references are found as the writer sees them',
      'salt & pepper',
      [['Amp', 'Manuscript › Chapter Salt', 'Salt & pepper…']],
    ],
    ['the reference itself is not text', '&amp;', []],
    [
      'runs of white space in the snippet become one space',
      'cracked',
      [['Été', 'Manuscript', '…s as she went; the salt crust cracked. End of it all.…']],
    ],
    ['white space is matched as it stands', 'end of', []],
    ['Unicode lower-casing on both sides', 'ÉTÉ', [['Été', 'Manuscript', '']]],
    ['nothing found', 'zebra', []],
  ])('%s', (_, query, expected) => {
    expect(search(query)).toEqual(expected);
  });

  test(`at most ${SEARCH_LIMIT} results, the first in table order`, () => {
    const many = metaOf([
      ['Manuscript', 'draft', Array.from({ length: 100 }, (_, i): Tree => [`Scene ${i}`, 'text'])],
      ['Research', 'research'],
      ['Trash', 'trash'],
    ]);
    const results = searchProject(many, {}, 'scene');
    expect(results.length).toBe(SEARCH_LIMIT);
    expect(results.at(-1)!.title).toBe('Scene 79');
  });

  test('a changed text is searched as it is now', () => {
    const texts: Record<string, string> = { Pans: '<p>old words</p>' };
    expect(searchProject(meta, texts, 'old words').map((r) => r.id)).toEqual(['Pans']);
    texts.Pans = '<p>new words</p>';
    expect(searchProject(meta, texts, 'old words')).toEqual([]);
    expect(searchProject(meta, texts, 'new words').map((r) => r.id)).toEqual(['Pans']);
  });

  // An item changed in memory is read through the live state, the same object at every change.
  test.each(['title', 'synopsis', 'notes'] as const)(
    'an item’s %s, changed again and again, is searched as it is now',
    (field) => {
      resetModel();
      const { s1 } = installSmallTree();
      const found = (q: string) => searchProject(app.meta!, app.contents, q).map((r) => r.id);
      for (const word of ['Alpha', 'Beta', 'Gamma']) {
        updateNode(s1, { [field]: word });
        expect(found(word)).toEqual([s1]);
      }
      expect(found('beta')).toEqual([]);
    },
  );
});
