/** Completion of a loaded or imported meta, so that the operations can read every field they use. */
import { define, entry, isRecord, type Dict } from './dict';
import {
  defaultCompile,
  defaultTargets,
  newNode,
  type NodeId,
  type NodeType,
  type ProjectMeta,
  type SnapshotEntry,
} from './records';

const NODE_TYPES: ReadonlySet<string> = new Set(['draft', 'research', 'trash', 'folder', 'text']);
const ROOT_TYPES: ReadonlySet<string> = new Set(['draft', 'research', 'trash']);

/**
 * Completes a meta in place so the operations can read every field they use, and reports whether
 * that dropped or replaced anything the file held (true) rather than only filling in what was
 * missing (false). Missing `labels`/`statuses` become empty lists, missing `targets`/`compile` the
 * default records (present records are not completed field by field), and every node gets
 * `newNode`'s defaults for fields it lacks. Damage is mended without losing a node: an entry of
 * `nodes` that is not an object becomes an empty text document under its id, lists that are not
 * lists become empty, a node keeps only its first place in the tree, and every node that no list
 * reaches is put back (see `placeLostNodes`). Fields beyond the known ones stay untouched.
 */
export function completeMeta(meta: ProjectMeta): boolean {
  const m = meta as unknown as Dict<unknown>;
  let repaired = false;
  const list = (key: string) => {
    if (Array.isArray(m[key])) return;
    repaired ||= Object.hasOwn(m, key);
    m[key] = [];
  };
  const record = (key: string, make: () => object) => {
    if (isRecord(m[key])) return;
    repaired ||= Object.hasOwn(m, key);
    m[key] = make();
  };
  list('labels');
  list('statuses');
  record('targets', defaultTargets);
  record('compile', defaultCompile);
  // A missing top hides every root, so it counts as damage, unlike a missing list of labels.
  if (!Array.isArray(m.top)) {
    m.top = [];
    repaired = true;
  } else if (!m.top.every((id) => typeof id === 'string')) {
    m.top = m.top.filter((id) => typeof id === 'string');
    repaired = true;
  }
  const nodes = m.nodes as Dict<unknown>;
  for (const id of Object.keys(nodes)) {
    const node = nodes[id];
    if (isRecord(node)) {
      if (completeNode(node, id)) repaired = true;
    } else {
      define(nodes, id, newNode('text', '', { id }));
      repaired = true;
    }
  }
  if (placeLostNodes(meta)) repaired = true;
  return repaired;
}

const NODE_FIELDS = Object.keys(newNode('text'));

/** Fills a node's missing fields; true when a field it held had to be replaced. */
function completeNode(node: Dict<unknown>, id: string): boolean {
  let repaired = false;
  if (NODE_FIELDS.some((key) => !Object.hasOwn(node, key))) {
    const type = typeof node.type === 'string' && NODE_TYPES.has(node.type) ? (node.type as NodeType) : 'text';
    const defaults = newNode(type, '', { id }) as unknown as Dict<unknown>;
    for (const key of NODE_FIELDS) if (!Object.hasOwn(node, key)) define(node, key, defaults[key]);
  }
  // Every node stands under its own id.
  if (node.id !== id) {
    node.id = id;
    repaired = true;
  }
  if (!Array.isArray(node.children)) {
    node.children = [];
    repaired = true;
  } else if (!node.children.every((c) => typeof c === 'string')) {
    node.children = node.children.filter((c) => typeof c === 'string');
    repaired = true;
  }
  if (!Array.isArray(node.keywords)) {
    node.keywords = [];
    repaired = true;
  }
  return repaired;
}

/**
 * Gives every node exactly one place, changing the lists in place; true when it changed any.
 * A node keeps the first place the walk from `top` finds, so a second place and a list leading
 * back to an ancestor (a loop) are dropped. A node that no list reaches goes back rather than
 * staying hidden: a root at the end of `top`, a node moved to the Trash at the end of the Trash,
 * any other at the end of the Manuscript; what hangs below it comes along. Ids naming no node
 * stay where they are, since every reader skips them.
 */
function placeLostNodes(meta: ProjectMeta): boolean {
  const nodes = meta.nodes;
  const placed = new Set<NodeId>();
  let changed = false;
  // A stack rather than recursion, so a deep or looping file cannot overflow it.
  const settle = (start: NodeId[]) => {
    const lists = [start];
    while (lists.length > 0) {
      const ids = lists.pop() as NodeId[];
      const kept: NodeId[] = [];
      for (const id of ids) {
        const node = entry(nodes, id);
        if (node && placed.has(id)) continue;
        kept.push(id);
        if (!node) continue;
        placed.add(id);
        lists.push(node.children);
      }
      if (kept.length !== ids.length) {
        ids.splice(0, ids.length, ...kept);
        changed = true;
      }
    }
  };
  settle(meta.top);
  const ids = Object.keys(nodes);
  if (placed.size === ids.length) return changed;

  const isRoot = (id: NodeId) =>
    ROOT_TYPES.has(nodes[id].type) || id === meta.draftId || id === meta.researchId || id === meta.trashId;
  const home = (id: NodeId): NodeId[] => {
    if (isRoot(id)) return meta.top;
    const root = Object.hasOwn(nodes[id], 'trashedFrom') ? meta.trashId : meta.draftId;
    const parent = typeof root === 'string' && placed.has(root) ? entry(nodes, root) : undefined;
    return parent ? parent.children : meta.top;
  };
  const putBack = (id: NodeId) => {
    home(id).push(id);
    settle([id]);
    changed = true;
  };
  const lost = ids.filter((id) => !placed.has(id));
  const listed = new Set<NodeId>();
  for (const id of lost) for (const child of nodes[id].children) listed.add(child);
  // Roots first, so that the Manuscript and the Trash stand before anything goes into them;
  // then the heads of lost branches; then whatever only a loop of lost nodes lists.
  for (const id of lost) if (!placed.has(id) && isRoot(id)) putBack(id);
  for (const id of lost) if (!placed.has(id) && !listed.has(id)) putBack(id);
  for (const id of lost) if (!placed.has(id)) putBack(id);
  return changed;
}

/**
 * The texts of a loaded or imported project, holding only string entries: the given map itself
 * when it is a plain map of strings (records are taken over, so a clean one is not copied), else
 * a fresh map of its string entries.
 */
export function cleanContents(value: unknown): Dict<string> {
  if (!isRecord(value)) return {};
  const ids = Object.keys(value);
  if (isPlainMap(value) && ids.every((id) => typeof value[id] === 'string')) return value as Dict<string>;
  const out: Dict<string> = {};
  for (const id of ids) {
    const html = entry(value, id);
    if (typeof html === 'string') define(out, id, html);
  }
  return out;
}

/**
 * The snapshot lists of a loaded or imported project, holding only lists of well-formed entries:
 * the given map and lists themselves where they are clean, fresh ones where they are not.
 */
export function cleanSnaps(value: unknown): Dict<SnapshotEntry[]> {
  if (!isRecord(value)) return {};
  const ids = Object.keys(value);
  let out: Dict<SnapshotEntry[]> | null = isPlainMap(value) ? (value as Dict<SnapshotEntry[]>) : null;
  const kept: [string, SnapshotEntry[]][] = [];
  for (const id of ids) {
    const list = entry(value, id);
    if (!Array.isArray(list)) {
      out = null;
      continue;
    }
    const clean = list.every(isSnapshotEntry) ? (list as SnapshotEntry[]) : list.filter(isSnapshotEntry);
    if (clean !== list) out = null;
    kept.push([id, clean]);
  }
  if (out) return out;
  const fresh: Dict<SnapshotEntry[]> = {};
  for (const [id, list] of kept) define(fresh, id, list);
  return fresh;
}

/** An ordinary object (as JSON.parse makes), not an array, class instance or null-prototype map. */
function isPlainMap(value: Dict<unknown>): boolean {
  return Object.getPrototypeOf(value) === Object.prototype;
}

/** A snapshot entry as the operations read it: a record whose `html` is a string. */
export function isSnapshotEntry(value: unknown): value is SnapshotEntry {
  return isRecord(value) && typeof value.html === 'string';
}
