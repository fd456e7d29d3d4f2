/** Completion of a loaded or imported meta, so that the operations can read every field they use. */
import { define, entry, isRecord, type Dict } from './dict';
import { defaultCompile, defaultTargets, newNode, type NodeType, type ProjectMeta, type SnapshotEntry } from './records';

const NODE_TYPES: ReadonlySet<string> = new Set(['draft', 'research', 'trash', 'folder', 'text']);

/**
 * Completes a meta in place: missing `labels`/`statuses` become empty lists, missing `targets`/
 * `compile` the default records (present records are not completed field by field), and every node
 * gets `newNode`'s defaults for fields it lacks. Entries of `nodes` that are not objects are dropped,
 * and lists that are not lists become empty, so damaged files cannot crash the tree operations.
 * Fields beyond the known ones stay untouched.
 */
export function completeMeta(meta: ProjectMeta): ProjectMeta {
  const m = meta as unknown as Dict<unknown>;
  if (!Array.isArray(m.labels)) m.labels = [];
  if (!Array.isArray(m.statuses)) m.statuses = [];
  if (!isRecord(m.targets)) m.targets = defaultTargets();
  if (!isRecord(m.compile)) m.compile = defaultCompile();
  m.top = Array.isArray(m.top) ? m.top.filter((id) => typeof id === 'string') : [];
  const nodes = m.nodes as Dict<unknown>;
  for (const id of Object.keys(nodes)) {
    const node = nodes[id];
    if (isRecord(node)) completeNode(node, id);
    else delete nodes[id];
  }
  return meta;
}

const NODE_FIELDS = Object.keys(newNode('text'));

function completeNode(node: Dict<unknown>, id: string): void {
  if (NODE_FIELDS.some((key) => !Object.hasOwn(node, key))) {
    const type = typeof node.type === 'string' && NODE_TYPES.has(node.type) ? (node.type as NodeType) : 'text';
    const defaults = newNode(type, '', { id }) as unknown as Dict<unknown>;
    for (const key of NODE_FIELDS) if (!Object.hasOwn(node, key)) define(node, key, defaults[key]);
  }
  // Every node stands under its own id.
  node.id = id;
  if (!Array.isArray(node.children)) node.children = [];
  else if (!node.children.every((c) => typeof c === 'string')) node.children = node.children.filter((c) => typeof c === 'string');
  if (!Array.isArray(node.keywords)) node.keywords = [];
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

function isSnapshotEntry(value: unknown): value is SnapshotEntry {
  return isRecord(value) && typeof value.html === 'string';
}
