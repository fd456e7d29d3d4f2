/**
 * The Binder's rows, as a pure function of the project's meta and the expansion state: the
 * top-level items in order, each followed by its children while it is expanded. Collapsed
 * subtrees are never walked. Rows carry only the tree's shape; what a row shows of its item
 * (title, label, quiet state) is read by the row itself, so a rename redraws one row. The walk
 * reads unchanged nodes from their plain copies, so it costs little after any change.
 */
import { nodeReader } from '../../project';
import { ROOT, type BinderNode, type NodeId, type NodeType, type ProjectMeta, type Root } from '../../project/records';

/** The icon a row shows, by type, children and expansion. */
export type RowIcon = 'draft' | 'research' | 'trash' | 'folder' | 'folder-open' | 'text' | 'stack';

/** One row of the Binder as drawn. */
export interface BinderRow {
  readonly id: NodeId;
  readonly type: NodeType;
  readonly depth: number;
  /** The list the item stands in and its place there. */
  readonly parent: NodeId | Root;
  readonly index: number;
  /** How many items stand in that list (rows are drawn only near the view, so the tree states it). */
  readonly setSize: number;
  readonly hasChildren: boolean;
  /** Meaningful only when the row has children. */
  readonly expanded: boolean;
  readonly root: boolean;
  /** Some ancestor is the Trash root. */
  readonly inTrash: boolean;
  readonly icon: RowIcon;
  /** On the Trash row with children: how many it holds directly. */
  readonly trashCount: number | null;
}

/** The user's choice for a row, when there is one. */
export type ExpansionLookup = (id: NodeId) => boolean | undefined;

const ROOT_TYPES: ReadonlySet<string> = new Set(['draft', 'research', 'trash']);

/** A row with no choice of its own is open at depths 0 and 1. */
export function isExpanded(choice: boolean | undefined, depth: number): boolean {
  return choice ?? depth <= 1;
}

function iconOf(type: NodeType, hasChildren: boolean, expanded: boolean): RowIcon {
  switch (type) {
    case 'draft':
    case 'research':
    case 'trash':
      return type;
    case 'folder':
      return hasChildren && expanded ? 'folder-open' : 'folder';
    default:
      return hasChildren ? 'stack' : 'text';
  }
}

/** Every row now shown, in screen order. */
export function binderRows(meta: ProjectMeta, choice: ExpansionLookup): BinderRow[] {
  const read = nodeReader(meta.nodes);
  const rows: BinderRow[] = [];
  // Guards against damaged trees: a node met twice (a cycle, or in two lists) is drawn once.
  const seen = new Set<NodeId>();

  const walk = (list: readonly NodeId[], parent: NodeId | Root, depth: number, inTrash: boolean) => {
    for (let index = 0; index < list.length; index++) {
      const id = list[index];
      const node: BinderNode | undefined = read(id);
      if (!node || seen.has(id)) continue;
      seen.add(id);
      const children = node.children;
      const hasChildren = children.length > 0;
      const expanded = hasChildren && isExpanded(choice(id), depth);
      const root = ROOT_TYPES.has(node.type);
      rows.push({
        id,
        type: node.type,
        depth,
        parent,
        index,
        setSize: list.length,
        hasChildren,
        expanded,
        root,
        inTrash,
        icon: iconOf(node.type, hasChildren, expanded),
        trashCount: node.type === 'trash' && hasChildren ? children.length : null,
      });
      if (expanded) walk(children, id, depth + 1, inTrash || node.type === 'trash');
    }
  };
  walk(meta.top, ROOT, 0, false);
  return rows;
}

function sameRow(a: BinderRow, b: BinderRow): boolean {
  return (
    a.type === b.type &&
    a.depth === b.depth &&
    a.parent === b.parent &&
    a.index === b.index &&
    a.setSize === b.setSize &&
    a.hasChildren === b.hasChildren &&
    a.expanded === b.expanded &&
    a.inTrash === b.inTrash &&
    a.icon === b.icon &&
    a.trashCount === b.trashCount
  );
}

export { labelOf } from '../../project/records';

/**
 * Keeps row objects stable between computations: a row equal to the one computed last time for
 * the same item is handed back as that same object, so the keyed list redraws only rows that
 * changed.
 */
export class RowMemo {
  private last = new Map<NodeId, BinderRow>();

  /** The rows, with unchanged ones replaced by their previous objects. */
  reuse(rows: BinderRow[]): BinderRow[] {
    const next = new Map<NodeId, BinderRow>();
    for (let i = 0; i < rows.length; i++) {
      const prev = this.last.get(rows[i].id);
      if (prev && sameRow(prev, rows[i])) rows[i] = prev;
      next.set(rows[i].id, rows[i]);
    }
    this.last = next;
    return rows;
  }
}
