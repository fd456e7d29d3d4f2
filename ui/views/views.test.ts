// @vitest-environment happy-dom
// (a DOM environment, so the state is compiled as in the browser: Svelte's deep proxies)
import { beforeEach, describe, expect, test } from 'vitest';
import { app, installProject, moveNode, nodeById, setDocumentHtml, type NodeId } from '../project';
import { resetModel, smallTree } from '../project/testing';
import { addTo } from '../project/templates';
import { shownContainer, type Reach } from './container';
import { cardItems, dropIndex, ItemMemo, outlineItems } from './rows';

// Manuscript [Ch1 [S1 "one two", Sub [Deep "four five six"], S2 "three"], Ch2 [S3]], Research [R1]
let t: ReturnType<typeof smallTree> & { sub: NodeId; deep: NodeId };
beforeEach(() => {
  resetModel();
  const tree = smallTree();
  const sub = addTo(tree.project, 'folder', 'Sub', null);
  tree.project.meta.nodes[tree.ch1].children.splice(1, 0, sub);
  const deep = addTo(tree.project, 'text', 'Deep', sub, {}, '<p>four five six</p>');
  installProject(tree.project.meta, tree.project.contents, {});
  t = { ...tree, sub, deep };
});

const title = (id: NodeId | null) => (id === null ? null : nodeById(id)?.title);

describe('the container shown', () => {
  // [case, selected, shown before, picked in the view, reach, shown now]
  const cases: [string, () => NodeId | null, () => NodeId | null, () => NodeId | null, Reach, string | null][] = [
    ['nothing selected', () => null, () => null, () => null, 'children', null],
    ['a scene shows its chapter', () => t.s1, () => null, () => null, 'children', 'Ch1'],
    ['a chapter shows itself', () => t.ch1, () => null, () => null, 'children', 'Ch1'],
    ['a top-level root shows itself', () => t.research, () => null, () => null, 'children', 'Research'],
    ['a picked sub-folder card keeps the board', () => t.sub, () => t.ch1, () => t.sub, 'children', 'Ch1'],
    ['a sub-folder picked elsewhere is shown', () => t.sub, () => t.ch1, () => null, 'children', 'Sub'],
    ['a picked card deeper than the board is not on it', () => t.deep, () => t.ch1, () => t.deep, 'children', 'Sub'],
    [
      'a picked row anywhere below keeps the outline',
      () => t.deep,
      () => t.draft,
      () => t.deep,
      'subtree',
      'Manuscript',
    ],
    ['a picked row outside the outline', () => t.r1, () => t.draft, () => t.r1, 'subtree', 'Research'],
  ];
  test.each(cases)('%s', (_, selected, shown, picked, reach, expected) => {
    expect(title(shownContainer(selected(), shown(), picked(), reach))).toBe(expected);
  });
});

describe('cards and outline rows', () => {
  test('cards are the direct children with the words below each; the header sums the whole board', () => {
    const { items, words } = cardItems(app.meta!, t.ch1);
    expect(items.map((c) => [title(c.id), c.kind, c.container, c.words])).toEqual([
      ['S1', 'text', false, 2],
      ['Sub', 'folder', true, 3],
      ['S2', 'text', false, 1],
    ]);
    expect(words).toBe(6);
  });

  test('the outline lists every level in pre-order with depths; a document with children is a stack', () => {
    moveNode(t.s3, t.s2, 0);
    const { items, words } = outlineItems(app.meta!, t.draft);
    expect(items.map((r) => [title(r.id), r.depth, r.kind, r.words])).toEqual([
      ['Ch1', 0, 'folder', 6],
      ['S1', 1, 'text', 2],
      ['Sub', 1, 'folder', 3],
      ['Deep', 2, 'text', 3],
      ['S2', 1, 'stack', 1],
      ['S3', 2, 'text', 0],
      ['Ch2', 0, 'folder', 0],
    ]);
    expect(words).toBe(6);
  });

  test('a cycle in the tree ends the walk', () => {
    nodeById(t.deep)!.children.push(t.ch1);
    expect(outlineItems(app.meta!, t.draft).items.map((r) => title(r.id))).toEqual([
      'Ch1',
      'S1',
      'Sub',
      'Deep',
      'S2',
      'Ch2',
      'S3',
    ]);
  });

  test('recomputed rows keep the objects of unchanged items and follow a change in words', () => {
    const memo = new ItemMemo();
    const before = memo.reuse(outlineItems(app.meta!, t.draft).items);
    setDocumentHtml(t.deep, '<p>now seven</p>');
    const after = memo.reuse(outlineItems(app.meta!, t.draft).items);
    const changed = after.filter((row, i) => row !== before[i]).map((r) => [title(r.id), r.words]);
    expect(changed).toEqual([
      ['Ch1', 5],
      ['Sub', 2],
      ['Deep', 2],
    ]);
  });
});

describe('dropping a card', () => {
  test.each([
    [10, 2],
    [49, 2],
    [51, 3],
    [99, 3],
  ])('at x %d on the card at index 2 (left 0, width 100) lands at %d', (x, index) => {
    expect(dropIndex(2, x, { left: 0, width: 100 })).toBe(index);
  });
});
