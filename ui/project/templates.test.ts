import { describe, expect, test } from 'vitest';
import { draftWordsIn, flattenIn } from './tree';
import { defaultLabels, newId, newNode, type Project } from './records';
import { sampleProject } from './sample';
import { blankProject, novelProject, projectSkeleton } from './templates';
import { countWords } from './words';

const titles = (p: Project, ids: string[]) => ids.map((id) => p.meta.nodes[id].title);
const byTitle = (p: Project, title: string) => Object.values(p.meta.nodes).find((n) => n.title === title)!;
const withWords = (p: Project): Project => {
  for (const id of Object.keys(p.meta.nodes)) p.meta.nodes[id].words = countWords(p.contents[id] ?? '');
  return p;
};

describe('records', () => {
  test('newId gives 10 lower-case hex digits', () => {
    expect(newId()).toMatch(/^[0-9a-f]{10}$/);
  });

  test('newNode lays overrides over the defaults', () => {
    const node = newNode('text', 'Scene', { include: false });
    expect(node).toEqual({
      id: expect.stringMatching(/^[0-9a-f]{10}$/),
      type: 'text',
      title: 'Scene',
      synopsis: '',
      notes: '',
      label: null,
      status: null,
      keywords: [],
      include: false,
      children: [],
      words: 0,
      target: 0,
      created: node.created,
      modified: node.created,
    });
    expect(newNode('folder', 'x', { id: 'fixed', created: 5 })).toMatchObject({ id: 'fixed', created: 5 });
  });

  test('each project gets its own label list', () => {
    const a = projectSkeleton('A', '');
    const b = projectSkeleton('B', '');
    a.meta.labels[0].name = 'Renamed';
    expect(b.meta.labels).toEqual(defaultLabels());
  });
});

describe('templates', () => {
  test('the skeleton holds the three roots in order', () => {
    const { meta, contents } = projectSkeleton('T', 'A');
    expect(Object.keys(meta.nodes)).toHaveLength(3);
    expect(meta.top.map((id) => meta.nodes[id].type)).toEqual(['draft', 'research', 'trash']);
    expect([meta.draftId, meta.researchId, meta.trashId]).toEqual(meta.top);
    expect(meta.top.map((id) => meta.nodes[id].title)).toEqual(['Manuscript', 'Research', 'Trash']);
    expect([meta.version, meta.targets, meta.compile, meta.session, meta.ui, contents]).toEqual([
      1,
      { draft: 80000, session: 1000, deadline: '' },
      { format: 'manuscript', titlePage: true, chapterTitles: true, sceneSep: '#' },
      undefined,
      undefined,
      {},
    ]);
  });

  test('Blank: five nodes, Chapter 1 and an empty Scene 1, no texts', () => {
    const p = blankProject();
    expect([p.meta.title, p.meta.author, Object.keys(p.meta.nodes).length, p.contents]).toEqual([
      'Untitled Project',
      '',
      5,
      {},
    ]);
    const chapter = p.meta.nodes[p.meta.nodes[p.meta.draftId].children[0]];
    expect([chapter.title, chapter.label, titles(p, chapter.children)]).toEqual(['Chapter 1', null, ['Scene 1']]);
  });

  test('Novel: six top entries, sheets kept out of the book, no manuscript words', () => {
    const p = withWords(novelProject());
    expect([p.meta.title, p.meta.author]).toEqual(['Untitled Novel', '']);
    expect(titles(p, p.meta.top)).toEqual(['Manuscript', 'Characters', 'Places', 'Notes', 'Research', 'Trash']);
    expect(draftWordsIn(p.meta)).toBe(0);
    for (const t of ['Protagonist', 'Main setting', 'Story idea'])
      expect(byTitle(p, t)).toMatchObject({ include: false, label: null });
    expect(byTitle(p, 'Scene 1')).toMatchObject({ label: 'l3', status: 's1' });
    expect(p.contents[byTitle(p, 'Protagonist').id]).toMatch(/^<h2>Role in the story<\/h2><p><\/p>/);
  });

  test('the sample: two chapters, five scenes, two with text, a draft target of 60000', () => {
    const p = withWords(sampleProject());
    expect([p.meta.title, p.meta.author, p.meta.targets.draft, p.meta.targets.session]).toEqual([
      'The Salt Road',
      'Sample Author',
      60000,
      1000,
    ]);
    expect(titles(p, p.meta.top)).toEqual(['Manuscript', 'Characters', 'Places', 'Research', 'Trash']);
    const rows = flattenIn(p.meta, p.meta.draftId);
    expect(rows.filter((r) => r.node.type === 'folder')).toHaveLength(2);
    const scenes = rows.filter((r) => r.node.type === 'text');
    expect(scenes.map((r) => r.node.title)).toEqual([
      'Morning at the pans',
      'The notice',
      'Night tally',
      'Loading in the dark',
      'The tide table',
    ]);
    const withText = scenes.filter((r) => countWords(p.contents[r.id]) > 0).map((r) => r.node.title);
    expect(withText).toEqual(['Morning at the pans', 'The notice']);
    expect(draftWordsIn(p.meta)).toBe(byTitle(p, 'Morning at the pans').words + byTitle(p, 'The notice').words);
    expect(p.contents[byTitle(p, 'Morning at the pans').id].match(/<p>/g)).toHaveLength(4);
    expect(p.contents[byTitle(p, 'Mara Quill').id]).toContain(
      '<h2>Wants</h2><p>To keep the pans in the family through one more winter.</p>',
    );
    expect(p.contents[byTitle(p, 'Start here').id].match(/<h2>/g)).toHaveLength(5);
    expect(byTitle(p, 'Tobin Quill').synopsis).toBe('Nineteen. Mara’s brother. Wants to leave on the last wagon.');
    expect(p.snaps).toEqual({});
  });
});
