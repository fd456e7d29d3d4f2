/**
 * Tree queries. None changes anything; all are safe on damaged trees (ids naming no node, cycles,
 * a node in two lists): walks stop at a node seen before.
 *
 * One naming rule: each query is a pure function over a given meta, named `…In(meta, …)`; the
 * form over the project in `app`, which views call, keeps the plain name and only passes
 * `app.meta` on (childrenIn / childrenOf, parentIn / parentOf, isInDraftIn / isInDraft, …).
 */
import { entry, type Dict } from './dict';
import { indexedParent, nodeReader } from './node-copies';
import { ROOT, type BinderNode, type NodeId, type ProjectMeta, type Root, type SnapshotEntry } from './records';
import { app } from './state.svelte';

/** One row of `flattenSubtree`: a descendant and its depth (0 for the node's own children). */
export interface FlatEntry {
  id: NodeId;
  node: BinderNode;
  depth: number;
}

const NO_IDS: readonly NodeId[] = Object.freeze([]);
const ROOT_TYPES: ReadonlySet<string> = new Set(['draft', 'research', 'trash']);

/** The node of a meta by id, or undefined (never an inherited member for ids like "toString"). */
export function nodeIn(meta: ProjectMeta, id: NodeId | null | undefined): BinderNode | undefined {
  return typeof id === 'string' ? entry(meta.nodes, id) : undefined;
}

/** `nodeIn` over the project in `app`. */
export function nodeById(id: NodeId | null | undefined): BinderNode | undefined {
  const meta = app.meta;
  return meta ? nodeIn(meta, id) : undefined;
}

/** The stored HTML of a node, "" when it has none. */
export function textOf(id: NodeId): string {
  return entry(app.contents, id) ?? '';
}

/** The snapshot list of a node, newest first; empty when it has none. */
export function snapsOf(id: NodeId): SnapshotEntry[] {
  return entry(app.snaps, id) ?? [];
}

/** The ordered child list of a node, `top` for ROOT, empty for a missing node. */
export function childrenIn(meta: ProjectMeta, id: NodeId | Root): NodeId[] {
  if (id === ROOT) return meta.top;
  return entry(meta.nodes, id)?.children ?? (NO_IDS as NodeId[]);
}

/** `childrenIn` over the project in `app`. */
export function childrenOf(id: NodeId | Root): readonly NodeId[] {
  const meta = app.meta;
  return meta ? childrenIn(meta, id) : NO_IDS;
}

/** The parent's id, ROOT for a top-level node, null when no list holds the node (the first in the nodes' order). */
export function parentIn(meta: ProjectMeta, id: NodeId): NodeId | Root | null {
  if (meta.top.includes(id)) return ROOT;
  const nodes = meta.nodes;
  if (meta === app.meta) return indexedParent(nodes, id) ?? null;
  for (const key of Object.keys(nodes)) {
    if (nodes[key].children.includes(id)) return key;
  }
  return null;
}

/** `parentIn` over the project in `app`. */
export function parentOf(id: NodeId): NodeId | Root | null {
  const meta = app.meta;
  return meta ? parentIn(meta, id) : null;
}

/** The ancestors of a node, nearest first, stopping at the top level (a cycle ends the walk). */
function ancestors(meta: ProjectMeta, id: NodeId): NodeId[] {
  const out: NodeId[] = [];
  const seen = new Set<NodeId>([id]);
  let at = parentIn(meta, id);
  while (at !== null && at !== ROOT && !seen.has(at)) {
    out.push(at);
    seen.add(at);
    at = parentIn(meta, at);
  }
  return out;
}

/** True for the Manuscript, Research and Trash roots. */
export function isRootIn(meta: ProjectMeta, id: NodeId): boolean {
  const node = nodeIn(meta, id);
  return node !== undefined && ROOT_TYPES.has(node.type);
}

/** `isRootIn` over the project in `app`. */
export function isRoot(id: NodeId): boolean {
  const meta = app.meta;
  return !!meta && isRootIn(meta, id);
}

/** True when the node exists and is not a text document, or has children. */
export function isContainer(node: BinderNode | null | undefined): boolean {
  return !!node && (node.type !== 'text' || node.children.length > 0);
}

/** True when the Trash root is an ancestor of the node (the Trash root itself is not in the Trash). */
export function isInTrashIn(meta: ProjectMeta, id: NodeId): boolean {
  return ancestors(meta, id).includes(meta.trashId);
}

/** `isInTrashIn` over the project in `app`. */
export function isInTrash(id: NodeId): boolean {
  const meta = app.meta;
  return !!meta && isInTrashIn(meta, id);
}

/** True for the Manuscript root and everything below it; false for ROOT. */
export function isInDraftIn(meta: ProjectMeta, id: NodeId | Root): boolean {
  if (id === ROOT) return false;
  return id === meta.draftId || ancestors(meta, id).includes(meta.draftId);
}

/** `isInDraftIn` over the project in `app`. */
export function isInDraft(id: NodeId): boolean {
  const meta = app.meta;
  return !!meta && isInDraftIn(meta, id);
}

/** The first document below id in Binder order (the order of `flattenIn`), without walking the rest. */
export function firstTextIn(meta: ProjectMeta, id: NodeId): NodeId | null {
  const seen = new Set<NodeId>([id]);
  const walk = (list: readonly NodeId[]): NodeId | null => {
    for (const child of list) {
      if (seen.has(child)) continue;
      const node = nodeIn(meta, child);
      if (!node) continue;
      seen.add(child);
      if (node.type === 'text') return child;
      const found = walk(node.children);
      if (found !== null) return found;
    }
    return null;
  };
  return walk(childrenIn(meta, id));
}

/** The node's descendants in pre-order with their depth; ids naming no node are skipped with their subtrees. */
export function flattenIn(meta: ProjectMeta, id: NodeId | Root): FlatEntry[] {
  const out: FlatEntry[] = [];
  walkIn(meta, id, (child, node, depth) => out.push({ id: child, node, depth }));
  return out;
}

/** `flattenIn` over the project in `app`. */
export function flattenSubtree(id: NodeId | Root): FlatEntry[] {
  const meta = app.meta;
  return meta ? flattenIn(meta, id) : [];
}

/** Visits what `flattenIn` lists, in its order, without building the rows. */
function walkIn(
  meta: ProjectMeta,
  id: NodeId | Root,
  visit: (id: NodeId, node: BinderNode, depth: number) => void,
  reader?: (nodes: Dict<BinderNode>) => (id: NodeId) => BinderNode | undefined,
): void {
  const seen = new Set<NodeId>();
  if (id !== ROOT) seen.add(id);
  const nodes = meta.nodes;
  const read = reader ? reader(nodes) : (child: NodeId) => entry(nodes, child);
  const walk = (list: readonly NodeId[], depth: number) => {
    for (const child of list) {
      if (seen.has(child)) continue;
      const node = read(child);
      if (!node) continue;
      seen.add(child);
      visit(child, node, depth);
      walk(node.children, depth + 1);
    }
  };
  walk(childrenIn(meta, id), 0);
}

/** The nodes from the top level down to the node, the node last; empty for a missing node. */
export function pathIn(meta: ProjectMeta, id: NodeId): BinderNode[] {
  const node = nodeIn(meta, id);
  if (!node) return [];
  const chain = ancestors(meta, id)
    .reverse()
    .map((a) => entry(meta.nodes, a))
    .filter((n): n is BinderNode => n !== undefined);
  chain.push(node);
  return chain;
}

/** `pathIn` over the project in `app`. */
export function pathTo(id: NodeId): BinderNode[] {
  const meta = app.meta;
  return meta ? pathIn(meta, id) : [];
}

/**
 * The node before this one in the project's pre-order (a node, then its children, the top level
 * in its order): the previous sibling's last descendant, else the parent. Null at the very start
 * or for a node in no list.
 */
export function nodeBeforeIn(meta: ProjectMeta, id: NodeId): BinderNode | null {
  const parent = parentIn(meta, id);
  if (parent === null) return null;
  const siblings = childrenIn(meta, parent);
  const at = siblings.indexOf(id);
  if (at <= 0) return parent === ROOT ? null : (nodeIn(meta, parent) ?? null);
  let node = nodeIn(meta, siblings[at - 1]);
  const seen = new Set<NodeId>();
  while (node && node.children.length > 0 && !seen.has(node.id)) {
    seen.add(node.id);
    const last = nodeIn(meta, node.children[node.children.length - 1]);
    if (!last) break;
    node = last;
  }
  return node ?? null;
}

/** `nodeBeforeIn` over the project in `app`. */
export function nodeBefore(id: NodeId): BinderNode | null {
  const meta = app.meta;
  return meta ? nodeBeforeIn(meta, id) : null;
}

/** The node's own words plus those of all its descendants, whatever their `include`. */
export function subtreeWordsIn(meta: ProjectMeta, id: NodeId): number {
  const node = nodeIn(meta, id);
  if (!node) return 0;
  let sum = node.words;
  for (const row of flattenIn(meta, id)) sum += row.node.words;
  return sum;
}

/** `subtreeWordsIn` over the project in `app`. */
export function subtreeWords(id: NodeId): number {
  const meta = app.meta;
  return meta ? subtreeWordsIn(meta, id) : 0;
}

/** The manuscript word count: every descendant of the Manuscript root whose own `include` is on. */
export function draftWordsIn(meta: ProjectMeta): number {
  let sum = 0;
  walkIn(
    meta,
    meta.draftId,
    (_, node) => {
      if (node.include === true) sum += node.words;
    },
    nodeReader,
  );
  return sum;
}

/** `draftWordsIn` over the project in `app`. */
export function draftWords(): number {
  const meta = app.meta;
  return meta ? draftWordsIn(meta) : 0;
}

/** Today's words: manuscript words less the session's start, never below 0. */
export function sessionWordsIn(meta: ProjectMeta): number {
  const start = meta.session?.start;
  return Math.max(0, draftWordsIn(meta) - (typeof start === 'number' ? start : 0));
}

/** `sessionWordsIn` over the project in `app`. */
export function sessionWords(): number {
  const meta = app.meta;
  return meta ? sessionWordsIn(meta) : 0;
}
