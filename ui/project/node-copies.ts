/**
 * Plain copies of the nodes for writing and backups. Reading a thousand nodes through the observed
 * state costs a proxy trap and a signal read per field, far more than the serialising itself, so
 * each node is read that way once after it changes and its plain copy is kept until the next change.
 *
 * Every change to a node (its fields or its child list) must be reported with `nodeChanged`;
 * the operations do so through `changingNode` and the list helpers.
 */
import { cloneJson, define, entry, type Dict } from './dict';
import type { BinderNode, NodeId, ProjectMeta } from './records';
import { app } from './state.svelte';

/** Plain copies by id of the nodes unchanged since they were copied; nobody changes them. */
let copies = new Map<NodeId, BinderNode>();

/** Takes the plain nodes of a project being installed as the copies (they are not changed later). */
export function adoptNodes(nodes: Dict<BinderNode>): void {
  copies = new Map();
  for (const id of Object.keys(nodes)) copies.set(id, nodes[id]);
}

/** Drops the copy of a node that has changed, been added or been removed. */
export function nodeChanged(id: NodeId): void {
  copies.delete(id);
}

/** The node by id for a change, reported as changed; undefined for a missing node. */
export function changingNode(id: NodeId | null | undefined): BinderNode | undefined {
  const meta = app.meta;
  const node = meta && typeof id === 'string' ? entry(meta.nodes, id) : undefined;
  if (node) nodeChanged(id as NodeId);
  return node;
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
