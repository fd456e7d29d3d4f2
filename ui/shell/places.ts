/** Where items stand: the titles of their ancestors, for search results and palette entries. */
import type { BinderNode, NodeId, ProjectMeta } from '../project/records';

/** Joins the ancestors' titles from the top level down. */
export const PLACE_JOIN = ' › ';

/**
 * A function giving an item's place ("" at the top level), from one index of parents built over
 * `ids` (the node table's keys) read through `read`; a damaged tree's cycle ends the walk.
 */
export function placer(
  meta: ProjectMeta,
  ids: readonly NodeId[],
  read: (id: NodeId) => BinderNode | undefined,
): (id: NodeId) => string {
  const parents = new Map<NodeId, NodeId>();
  for (const id of ids) {
    for (const child of read(id)?.children ?? []) if (!parents.has(child)) parents.set(child, id);
  }
  const top = new Set(meta.top);
  return (id) => {
    const titles: string[] = [];
    const seen = new Set<NodeId>([id]);
    for (let at = top.has(id) ? undefined : parents.get(id); at !== undefined && !seen.has(at);) {
      seen.add(at);
      titles.push(read(at)?.title ?? '');
      at = top.has(at) ? undefined : parents.get(at);
    }
    return titles.reverse().join(PLACE_JOIN);
  };
}

/** The node table's ids, in its order (one read of the observed map). */
export function tableIds(nodes: object): NodeId[] {
  return Reflect.ownKeys(nodes).filter((k): k is string => typeof k === 'string');
}
