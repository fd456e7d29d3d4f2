/**
 * The items Cards and Outline draw, as pure functions of the project's meta: the board's cards
 * (its direct children) and the outline's rows (everything below its root, in pre-order), each
 * with its depth, kind and the words below it. The walks read unchanged nodes from their plain
 * copies, so recomputing after any change costs little; what a card or row shows of its item
 * (title, synopsis, label, status) is read by the card or row itself.
 */
import { nodeReader, type BinderNode, type NodeId, type ProjectMeta } from '../project';

/** The icon of an item: a folder, a text document with children, or a plain text document. */
export type ItemKind = 'folder' | 'stack' | 'text';

/** One card or outline row. */
export interface ViewItem {
  readonly id: NodeId;
  /** 0 for the container's own children. */
  readonly depth: number;
  readonly kind: ItemKind;
  readonly container: boolean;
  /** The item's words with those of everything below it. */
  readonly words: number;
}

/** The items and the words of the container with everything below it. */
export interface ViewItems {
  items: ViewItem[];
  words: number;
}

function kindOf(node: BinderNode): ItemKind {
  if (node.type !== 'text') return 'folder';
  return node.children.length > 0 ? 'stack' : 'text';
}

/** Walks below id in pre-order; depth 0 only when `deep` is false. Every node is met at most once. */
function walk(meta: ProjectMeta, id: NodeId, deep: boolean): ViewItems {
  const read = nodeReader(meta.nodes);
  const top = read(id);
  if (!top) return { items: [], words: 0 };
  // A row is listed before its children but knows its words only after them: its place is kept.
  const items: (ViewItem | undefined)[] = [];
  const seen = new Set<NodeId>([id]);
  /** Lists the rows below a list and gives the words below it, summing every subtree once. */
  const visit = (list: readonly NodeId[], depth: number): number => {
    let sum = 0;
    for (const child of list) {
      if (seen.has(child)) continue;
      const node = read(child);
      if (!node) continue;
      seen.add(child);
      const at = deep || depth === 0 ? items.push(undefined) - 1 : -1;
      const words = node.words + visit(node.children, depth + 1);
      if (at !== -1) {
        const container = node.type !== 'text' || node.children.length > 0;
        items[at] = { id: child, depth, kind: kindOf(node), container, words };
      }
      sum += words;
    }
    return sum;
  };
  const below = visit(top.children, 0);
  return { items: items as ViewItem[], words: top.words + below };
}

/** The cards of a board: its direct children in order. */
export function cardItems(meta: ProjectMeta, board: NodeId): ViewItems {
  return walk(meta, board, false);
}

/** The rows of an outline: everything below its root in pre-order, with depths. */
export function outlineItems(meta: ProjectMeta, root: NodeId): ViewItems {
  return walk(meta, root, true);
}

function sameItem(a: ViewItem, b: ViewItem): boolean {
  return a.depth === b.depth && a.kind === b.kind && a.container === b.container && a.words === b.words;
}

/**
 * Keeps item objects stable between computations, so a keyed list redraws only the items that
 * changed: an item equal to the last one computed for the same id is handed back as that object.
 */
export class ItemMemo {
  private last = new Map<NodeId, ViewItem>();

  /** The items, with unchanged ones replaced by their previous objects. */
  reuse(items: ViewItem[]): ViewItem[] {
    const next = new Map<NodeId, ViewItem>();
    for (let i = 0; i < items.length; i++) {
      const prev = this.last.get(items[i].id);
      if (prev && sameItem(prev, items[i])) items[i] = prev;
      next.set(items[i].id, items[i]);
    }
    this.last = next;
    return items;
  }
}

/** Where a card dropped at clientX lands: after the card when right of its middle, else before it. */
export function dropIndex(index: number, clientX: number, rect: { left: number; width: number }): number {
  return clientX > rect.left + rect.width / 2 ? index + 1 : index;
}
