// @vitest-environment happy-dom
// (a DOM environment, so the state is compiled as in the browser: Svelte's deep proxies)
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import {
  addNode,
  canMove,
  duplicateNode,
  emptyTrash,
  moveNode,
  nudgeNode,
  restoreNode,
  selectNode,
  setDocumentHtml,
  setLabels,
  trashNode,
  updateNode,
} from './operations';
import { ROOT } from './records';
import { app } from './state.svelte';
import { installSmallTree, resetModel, useFakeDisk, type SmallTree } from './testing';
import {
  childrenOf,
  draftWords,
  flattenSubtree,
  isInDraft,
  isInTrash,
  nodeById,
  parentOf,
  pathTo,
  sessionWords,
  subtreeWords,
  textOf,
} from './tree';

let t: SmallTree;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2025-03-10T12:00:00Z'));
  resetModel();
  t = installSmallTree();
});

afterEach(() => {
  vi.useRealTimers();
});

const title = (id: string | null) => (id === null ? null : nodeById(id)?.title);
const titles = (parent: string) => childrenOf(parent).map(title);

describe('tree queries', () => {
  test('children, parents, ancestry and paths', () => {
    expect(childrenOf(ROOT)).toEqual([t.draft, t.research, t.trash]);
    expect(childrenOf('missing')).toEqual([]);
    expect([parentOf(t.draft), parentOf(t.s2), parentOf('missing')]).toEqual([ROOT, t.ch1, null]);
    expect([isInDraft(t.draft), isInDraft(t.s3), isInDraft(t.r1), isInDraft(t.trash)]).toEqual([
      true,
      true,
      false,
      false,
    ]);
    expect(pathTo(t.s2).map((n) => n.title)).toEqual(['Manuscript', 'Ch1', 'S2']);
  });

  test('flattenSubtree walks in pre-order with depths and skips ids naming no node', () => {
    nodeById(t.ch1)!.children.splice(1, 0, 'ghost');
    expect(flattenSubtree(t.draft).map((r) => [r.node.title, r.depth])).toEqual([
      ['Ch1', 0],
      ['S1', 1],
      ['S2', 1],
      ['Ch2', 0],
      ['S3', 1],
    ]);
  });

  test('walks end on a cyclic tree instead of hanging', () => {
    nodeById(t.s1)!.children.push(t.ch1);
    expect(flattenSubtree(t.ch1).map((r) => r.node.title)).toEqual(['S1', 'S2']);
    expect(isInTrash(t.s1)).toBe(false);
    expect(canMove(t.ch1, t.s1)).toBe(false);
  });

  test('word figures: each node counts by its own include flag', () => {
    expect(draftWords()).toBe(3);
    updateNode(t.ch1, { include: false });
    expect(draftWords()).toBe(3);
    updateNode(t.s1, { include: false });
    expect(draftWords()).toBe(1);
    expect(subtreeWords(t.ch1)).toBe(3);
    // The session began at 3 words; today's words never drop below 0.
    expect(sessionWords()).toBe(0);
    setDocumentHtml(t.s3, '<p>four five six seven</p>');
    expect(sessionWords()).toBe(2);
  });
});

describe('addNode', () => {
  test.each([
    ['a scene', 's1', 'text', 'ch1', 1, true, 'l3'],
    ['a chapter', 'ch2', 'text', 'ch2', 1, true, 'l3'],
    ['the Manuscript', 'draft', 'folder', 'draft', 2, true, null],
    ['a research document', 'r1', 'folder', 'research', 1, false, null],
    ['the Research root', 'research', 'text', 'research', 1, false, null],
    ['the Trash', 'trash', 'text', 'draft', 2, true, 'l3'],
    ['nothing', null, 'text', 'draft', 2, true, 'l3'],
  ] as const)('with %s selected', (_, sel, type, parent, index, include, label) => {
    app.selected = sel === null ? null : t[sel];
    const id = addNode(type)!;
    const node = nodeById(id)!;
    expect(childrenOf(t[parent]).indexOf(id)).toBe(index);
    expect([node.include, node.label, node.title]).toEqual([
      include,
      label,
      type === 'folder' ? 'New Folder' : 'Untitled',
    ]);
    expect([app.selected, app.renaming, textOf(id)]).toEqual([id, id, '']);
  });

  test('a node selected in the Trash places the new one at the end of the Manuscript', () => {
    trashNode(t.s3);
    app.selected = t.s3;
    const id = addNode('text', { title: 'Fresh', rename: false })!;
    expect(childrenOf(t.draft).at(-1)).toBe(id);
    expect([title(id), app.renaming]).toEqual(['Fresh', null]);
  });
});

describe('moving', () => {
  test('into its own descendant is refused and changes nothing', () => {
    const before = JSON.stringify(app.meta);
    expect(moveNode(t.ch1, t.s1, 0)).toBe(false);
    expect(moveNode(t.draft, ROOT, 0)).toBe(false);
    expect(JSON.stringify(app.meta)).toBe(before);
  });

  test('down within its own list to index i + 2 lands one place later; indexes are clamped', () => {
    expect(moveNode(t.ch1, t.draft, 2)).toBe(true);
    expect(titles(t.draft)).toEqual(['Ch2', 'Ch1']);
    moveNode(t.s3, t.ch1, 99);
    expect(titles(t.ch1)).toEqual(['S1', 'S2', 'S3']);
    moveNode(t.s3, ROOT, -5);
    expect(childrenOf(ROOT)[0]).toBe(t.s3);
  });

  test('keeps include and label', () => {
    moveNode(t.s1, t.research, 0);
    expect([nodeById(t.s1)!.include, nodeById(t.s1)!.label]).toEqual([true, 'l3']);
  });

  test.each([
    ['up', 's2', 'ch1', ['S2', 'S1']],
    ['up at the top does nothing', 's1', 'ch1', ['S1', 'S2']],
    ['down', 's1', 'ch1', ['S2', 'S1']],
    ['down at the bottom does nothing', 's2', 'ch1', ['S1', 'S2']],
  ] as const)('nudge %s', (dir, id, parent, order) => {
    nudgeNode(t[id], dir.split(' ')[0] as 'up' | 'down');
    expect(titles(t[parent])).toEqual(order);
  });

  test('nudge in and out', () => {
    nudgeNode(t.s2, 'in');
    expect(titles(t.s1)).toEqual(['S2']);
    nudgeNode(t.s2, 'out');
    expect(titles(t.ch1)).toEqual(['S1', 'S2']);
    nudgeNode(t.ch1, 'out');
    expect(parentOf(t.ch1)).toBe(t.draft);
    nudgeNode(t.s3, 'out');
    expect(titles(t.draft)).toEqual(['Ch1', 'Ch2', 'S3']);
  });
});

describe('Trash', () => {
  test('trashing the last child selects the one before it; an only child selects the folder', () => {
    trashNode(t.s2);
    expect([app.selected, nodeById(t.s2)!.trashedFrom, childrenOf(t.trash)[0], app.toast]).toEqual([
      t.s1,
      t.ch1,
      t.s2,
      'Moved to Trash',
    ]);
    trashNode(t.s3);
    expect(app.selected).toBe(t.ch2);
  });

  test('roots and items already in the Trash stay where they are', () => {
    trashNode(t.ch1);
    trashNode(t.s1);
    trashNode(t.draft);
    expect(childrenOf(t.trash)).toEqual([t.ch1]);
    expect(childrenOf(ROOT)).toContain(t.draft);
  });

  test('restore goes back to the former parent, else to the end of the Manuscript', () => {
    trashNode(t.s1);
    restoreNode(t.s1);
    expect([titles(t.ch1), nodeById(t.s1)!.trashedFrom, app.toast]).toEqual([['S2', 'S1'], undefined, 'Restored']);
    // A former parent that is itself in the Trash is no place to restore to.
    trashNode(t.s3);
    trashNode(t.ch2);
    restoreNode(t.s3);
    expect(childrenOf(t.draft).at(-1)).toBe(t.s3);
    // Trashed from the top level: null, and back into the Manuscript.
    moveNode(t.r1, ROOT, 1);
    trashNode(t.r1);
    expect(nodeById(t.r1)!.trashedFrom).toBeNull();
    restoreNode(t.r1);
    expect(childrenOf(t.draft).at(-1)).toBe(t.r1);
  });

  test('a node whose former parent was emptied out of the Trash goes to the end of the Manuscript', () => {
    trashNode(t.s3);
    moveNode(t.s3, t.draft, 0);
    trashNode(t.ch2);
    emptyTrash();
    moveNode(t.s3, t.trash, 0);
    restoreNode(t.s3);
    expect([nodeById(t.ch2), childrenOf(t.draft).at(-1)]).toEqual([undefined, t.s3]);
  });

  test('emptying counts every item deleted and removes their files', async () => {
    const fs = await useFakeDisk();
    trashNode(t.ch1);
    app.selected = t.s1;
    emptyTrash();
    expect(app.toast).toBe('Deleted 3 items for good');
    expect([nodeById(t.s1), textOf(t.s1), childrenOf(t.trash), app.selected]).toEqual([undefined, '', [], t.draft]);
    await vi.advanceTimersByTimeAsync(0);
    expect(fs.calls.filter((c) => c.op === 'exists').map((c) => c.path)).toContain(`projects/main/docs/${t.s1}.json`);
    emptyTrash();
    expect(app.toast).toBe('Trash is already empty');
    trashNode(t.s3);
    emptyTrash();
    expect(app.toast).toBe('Deleted 1 item for good');
  });
});

describe('duplicateNode', () => {
  test('a chapter with two scenes gives three new nodes; only the top title gains " copy"', () => {
    const before = new Set(Object.keys(app.meta!.nodes));
    app.snaps[t.s1] = [{ at: 1, title: '', html: 'x' }];
    duplicateNode(t.ch1);
    const fresh = Object.keys(app.meta!.nodes).filter((id) => !before.has(id));
    expect(fresh).toHaveLength(3);
    const top = childrenOf(t.draft)[1];
    expect(app.selected).toBe(top);
    expect(title(top)).toBe('Ch1 copy');
    expect(titles(top)).toEqual(['S1', 'S2']);
    const copyOfS1 = childrenOf(top)[0];
    expect([textOf(copyOfS1), nodeById(copyOfS1)!.words, nodeById(copyOfS1)!.label]).toEqual([
      '<p>one two</p>',
      2,
      'l3',
    ]);
    expect(fresh.some((id) => id in app.snaps)).toBe(false);
    duplicateNode(t.draft);
    expect(Object.keys(app.meta!.nodes)).toHaveLength(before.size + 3);
  });
});

describe('node changes', () => {
  test('selectNode ends a rename; missing nodes change nothing', () => {
    app.renaming = t.s1;
    selectNode(t.s2);
    expect([app.selected, app.renaming]).toEqual([t.s2, null]);
    selectNode('missing');
    updateNode('missing', { title: 'x' });
    expect(app.selected).toBe(t.s2);
  });

  test('setDocumentHtml recounts and stamps; an equal text changes nothing', () => {
    const node = nodeById(t.s1)!;
    const stamped = node.modified;
    vi.setSystemTime(new Date('2025-03-10T12:05:00Z'));
    setDocumentHtml(t.s1, '<p>one two</p>');
    expect([node.modified, vi.getTimerCount()]).toEqual([stamped, 0]);
    setDocumentHtml(t.s1, '<p>one two three</p>');
    expect([node.words, node.modified > stamped, vi.getTimerCount()]).toEqual([3, true, 2]);
    setDocumentHtml('no-node', '<p>kept</p>');
    expect(textOf('no-node')).toBe('<p>kept</p>');
  });

  test('deleting a label clears it from the nodes that carried it', () => {
    setLabels(app.meta!.labels.filter((l) => l.id !== 'l3'));
    expect(nodeById(t.s1)!.label).toBeNull();
    expect(app.meta!.labels.map((l) => l.id)).toEqual(['l1', 'l2', 'l4', 'l5']);
  });
});
