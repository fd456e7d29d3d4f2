/**
 * Plain copies of the nodes for writing and backups. Reading a thousand nodes through the observed
 * state costs a proxy trap and a signal read per field, far more than the serialising itself, so
 * each node is read that way once after it changes and its plain copy is kept until the next change.
 *
 * Every change to a node (its fields or its child list) must be reported with `nodeChanged`;
 * the operations do so by reaching nodes through the edit handle of change.ts.
 */
import { untrack } from 'svelte';
import { cloneJson, define, entry, type Dict } from './dict';
import type { BinderNode, NodeId, ProjectMeta } from './records';
import { app, nodeChanges } from './state.svelte';

/** Plain copies by id of the nodes unchanged since they were copied; nobody changes them. */
let copies = new Map<NodeId, BinderNode>();

/** Each node's parent by id as of the last reported change, or null until first asked for again. */
let parents: Map<NodeId, NodeId> | null = null;

/** Takes the plain nodes of a project being installed as the copies (they are not changed later). */
export function adoptNodes(nodes: Dict<BinderNode>): void {
  copies = new Map();
  parents = null;
  for (const id of Object.keys(nodes)) copies.set(id, nodes[id]);
  countChange();
}

/** Drops the copy of a node that has changed, been added or been removed. */
export function nodeChanged(id: NodeId): void {
  copies.delete(id);
  parents = null;
  countChange();
}

// Counting must not make an effect that changes a node depend on the count.
const countChange = () => untrack(() => nodeChanges.count++);

/**
 * Reads nodes of `nodes` for a view that only reads them: the plain copy of a node unchanged since
 * it was copied when `nodes` are the project's in `app`, else the node itself. Reading a thousand
 * plain nodes is far cheaper than through the state; the view depends on the change count instead
 * of each field. Never change what it returns.
 */
export function nodeReader(nodes: Dict<BinderNode>): (id: NodeId) => BinderNode | undefined {
  void nodeChanges.count;
  if (nodes !== app.meta?.nodes) return (id) => entry(nodes, id);
  return (id) => copies.get(id) ?? entry(nodes, id);
}

/**
 * The node of `nodes` (the project in `app`) whose child list holds id, the first in the nodes'
 * order, or undefined. Searching every list per question made each tree change cost milliseconds,
 * so the answers come from an index built once per change. An answer is checked against the live
 * list, so a view asking it depends on that list, and an index gone stale is built anew.
 */
export function indexedParent(nodes: Dict<BinderNode>, id: NodeId): NodeId | undefined {
  const known = parents?.get(id);
  if (known !== undefined && entry(nodes, known)?.children.includes(id)) return known;
  // Unchanged nodes are read from their plain copies; only the changed ones through the state.
  parents = new Map();
  for (const key of Reflect.ownKeys(nodes)) {
    if (typeof key !== 'string') continue;
    const children = (copies.get(key) ?? entry(nodes, key))?.children ?? [];
    for (const child of children) if (!parents.has(child)) parents.set(child, key);
  }
  return parents.get(id);
}

/**
 * The meta in memory as a shallow copy whose `nodes` is a fresh map of the plain copies; the other
 * fields may still be observed records. Fit for serialising at once, not for keeping or changing.
 */
export function plainMeta(meta: ProjectMeta): ProjectMeta {
  const nodes = meta.nodes;
  const out: Dict<BinderNode> = {};
  // Reflect.ownKeys is one trap for the whole map; Object.keys would add one per key.
  for (const id of Reflect.ownKeys(nodes)) {
    if (typeof id !== 'string') continue;
    let copy = copies.get(id);
    if (copy === undefined) {
      const node = entry(nodes, id);
      if (node === undefined) continue;
      copy = cloneJson(node);
      copies.set(id, copy);
    }
    define(out, id, copy);
  }
  return { ...meta, nodes: out };
}
