import { describe, expect, it } from 'vitest';
import { defaultLabels, newNode, ROOT, type BinderNode, type NodeType, type ProjectMeta } from '../../project/records';
import { binderRows, labelOf, RowMemo, type BinderRow } from './binder-rows';
import { binderKey, rowMenuKind } from './binder-keys';
import { dropPlace, dropPosition } from './drop';

type Spec = [id: string, type: NodeType, children?: Spec[], extra?: Partial<BinderNode>];

/** A meta from a nested outline of [id, type, children, fields]; titles are the ids. */
function metaOf(top: Spec[]): ProjectMeta {
  const nodes: Record<string, BinderNode> = {};
  const add = ([id, type, children = [], extra = {}]: Spec): string => {
    nodes[id] = newNode(type, id, { id, children: children.map(add), ...extra });
    return id;
  };
  return {
    top: top.map(add),
    nodes,
    labels: defaultLabels(),
    draftId: 'ms',
    researchId: 'rs',
    trashId: 'tr',
  } as ProjectMeta;
}

const project = () =>
  metaOf([
    [
      'ms',
      'draft',
      [
        [
          'ch',
          'folder',
          [
            ['sc', 'text', [['sub', 'text']]],
            ['quiet', 'text', [], { include: false, label: 'l3' }],
          ],
        ],
      ],
    ],
    ['rs', 'research', [['note', 'text', [], { label: 'gone' }]]],
    [
      'tr',
      'trash',
      [
        ['old', 'folder', [['older', 'text']]],
        ['bin', 'text'],
      ],
    ],
  ]);

const ids = (rows: BinderRow[]) => rows.map((r) => r.id);

describe('binderRows', () => {
  it('opens depths 0 and 1 by default and walks nothing below a collapsed row', () => {
    const rows = binderRows(project(), () => undefined);
    expect(ids(rows)).toEqual(['ms', 'ch', 'sc', 'quiet', 'rs', 'note', 'tr', 'old', 'older', 'bin']);
    expect(rows.find((r) => r.id === 'ch')!.icon).toBe('folder-open');
    const sc = rows.find((r) => r.id === 'sc')!;
    expect([sc.depth, sc.hasChildren, sc.expanded, sc.icon]).toEqual([2, true, false, 'stack']);
  });

  it('follows the user’s choice over the default, both ways', () => {
    const choice = new Map([
      ['ch', true],
      ['sc', true],
      ['old', false],
    ]);
    const rows = binderRows(project(), (id) => choice.get(id));
    expect(ids(rows)).toEqual(['ms', 'ch', 'sc', 'sub', 'quiet', 'rs', 'note', 'tr', 'old', 'bin']);
    expect(rows.find((r) => r.id === 'old')!.icon).toBe('folder');
    const closed = binderRows(project(), (id) => (id === 'ch' ? false : undefined));
    expect(ids(closed)).toEqual(['ms', 'ch', 'rs', 'note', 'tr', 'old', 'older', 'bin']);
  });

  it('gives each row its place, Trash membership and count', () => {
    const rows = binderRows(project(), () => undefined);
    const by = (id: string) => rows.find((r) => r.id === id)!;
    expect([by('rs').parent, by('rs').index, by('quiet').parent, by('quiet').index]).toEqual([ROOT, 1, 'ch', 1]);
    expect([by('tr').inTrash, by('old').inTrash, by('bin').inTrash, by('note').inTrash]).toEqual([
      false,
      true,
      true,
      false,
    ]);
    expect([by('tr').trashCount, by('ms').trashCount]).toEqual([2, null]);
    expect([by('quiet').setSize, by('rs').setSize]).toEqual([2, 3]);
    expect([by('ms').root, by('ms').icon, by('rs').icon, by('tr').icon]).toEqual([true, 'draft', 'research', 'trash']);
  });

  it('survives a damaged tree: missing ids are skipped, a node met twice is drawn once', () => {
    const meta = project();
    meta.nodes.ch.children.push('nowhere', 'ms');
    meta.top.push('ms');
    const rows = binderRows(meta, () => true);
    expect(ids(rows).filter((id) => id === 'ms')).toHaveLength(1);
    expect(ids(rows)).not.toContain('nowhere');
  });
});

describe('RowMemo', () => {
  it('hands back unchanged rows as the same objects and changed rows as new ones', () => {
    const memo = new RowMemo();
    const meta = project();
    const first = memo.reuse(binderRows(meta, () => undefined));
    // s1 and quiet swap places: only their rows change.
    meta.nodes.ch.children.reverse();
    const second = memo.reuse(binderRows(meta, () => undefined));
    const changed = second.filter((row) => !first.includes(row)).map((row) => row.id);
    expect(changed.sort()).toEqual(['quiet', 'sc']);
  });
});

describe('labelOf', () => {
  it('finds the project label an item names; an unknown id or none gives no label', () => {
    const labels = project().labels;
    expect(labelOf(labels, 'l3')).toEqual({ id: 'l3', name: 'Scene', color: '#5d9a83' });
    expect([labelOf(labels, 'gone'), labelOf(labels, null), labelOf(undefined, 'l3')]).toEqual([null, null, null]);
  });
});

describe('drop position and place', () => {
  it.each([
    [false, 0, 'before'],
    [false, 8.9, 'before'],
    [false, 9.0, 'inside'], // 0.28 of 32 is 8.96: from there on, inside
    [false, 23.04, 'inside'], // exactly 0.72 is still inside
    [false, 23.1, 'after'],
    [false, 32, 'after'],
    [true, 0, 'inside'],
    [true, 32, 'inside'],
  ] as const)('root %s at y=%s of 32 px goes %s', (root, y, pos) => {
    expect(dropPosition(root, y, 32)).toBe(pos);
  });

  it('maps positions to the row’s own list or to the end of its children', () => {
    const row = { id: 'sc', parent: 'ch', index: 3 };
    expect(dropPlace(row, 'before')).toEqual({ target: 'ch', index: 3 });
    expect(dropPlace(row, 'after')).toEqual({ target: 'ch', index: 4 });
    expect(dropPlace(row, 'inside').target).toBe('sc');
  });
});

describe('binderKey', () => {
  const rows = binderRows(project(), () => undefined);
  const at = (id: string) => ids(rows).indexOf(id);
  const press = (key: string, mods: { altKey?: boolean; metaKey?: boolean } = {}) => ({
    key,
    altKey: false,
    metaKey: false,
    ...mods,
  });

  it.each([
    ['ArrowDown on the last row', press('ArrowDown'), 'bin', null],
    ['ArrowDown', press('ArrowDown'), 'ms', { do: 'go', to: 1 }],
    ['ArrowUp on the first row', press('ArrowUp'), 'ms', null],
    ['ArrowRight on a collapsed row', press('ArrowRight'), 'sc', { do: 'expand', id: 'sc' }],
    ['ArrowRight on an open row', press('ArrowRight'), 'ch', { do: 'go', to: 2 }],
    ['ArrowRight without children', press('ArrowRight'), 'quiet', null],
    ['ArrowLeft on an open row', press('ArrowLeft'), 'ch', { do: 'collapse', id: 'ch' }],
    ['ArrowLeft on a leaf', press('ArrowLeft'), 'quiet', { do: 'go', to: 1 }],
    ['ArrowLeft on a collapsed top-level row', press('ArrowLeft'), 'ms', { do: 'collapse', id: 'ms' }],
    ['Enter on a root', press('Enter'), 'ms', null],
    ['F2', press('F2'), 'sc', { do: 'rename', id: 'sc' }],
    ['Delete on a root', press('Delete'), 'tr', null],
    ['Delete in the Trash', press('Delete'), 'bin', null],
    ['Delete', press('Delete'), 'sc', { do: 'trash', id: 'sc' }],
    ['Backspace alone', press('Backspace'), 'sc', null],
    ['Meta+Backspace', press('Backspace', { metaKey: true }), 'sc', { do: 'trash', id: 'sc' }],
    ['Alt+ArrowUp', press('ArrowUp', { altKey: true }), 'quiet', { do: 'raise', to: 2, id: 'quiet' }],
    ['Alt+ArrowUp on the first row', press('ArrowUp', { altKey: true }), 'ms', { do: 'raise', to: null, id: 'ms' }],
    ['a letter', press('a'), 'sc', null],
  ])('%s', (_name, key, id, command) => {
    expect(binderKey(key, rows, at(id))).toEqual(command);
  });

  it('ArrowLeft on a top-level row that is collapsed or has no children does nothing', () => {
    const collapsed = binderRows(project(), (id) => (id === 'rs' ? false : undefined));
    expect(binderKey(press('ArrowLeft'), collapsed, ids(collapsed).indexOf('rs'))).toBeNull();
    const flat = binderRows(
      metaOf([
        ['ms', 'draft'],
        ['loose', 'text'],
      ]),
      () => undefined,
    );
    expect(binderKey(press('ArrowLeft'), flat, 1)).toBeNull();
  });
});

describe('rowMenuKind', () => {
  it.each([
    ['tr', 'trash'],
    ['ms', 'manuscript'],
    ['rs', 'research'],
    ['bin', 'trashed'],
    ['old', 'trashed'],
    ['sc', 'item'],
    ['note', 'item'],
  ])('%s gets the %s menu', (id, kind) => {
    const rows = binderRows(project(), () => undefined);
    expect(rowMenuKind(rows.find((r) => r.id === id)!)).toBe(kind);
  });
});
