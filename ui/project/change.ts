/**
 * The one way to change the project in `app`. An operation describes its change inside
 * `editProject` or `editNode`; these skip a change that says it changes nothing, report every
 * node reached for changing to the plain copies, stamp `modified` where asked, and schedule the
 * writes. An operation reaches nodes, lists and texts for changing only through the edit handle:
 *
 *   editNode(id, (node) => patchFields(node, fields));          // false when every field is as given
 *   editProject((meta, edit) => { edit.children(parent)?.push(id); edit.stamp(id); });
 */
import { copyWith, copyWithout, define, entry, removeEntry, withEntry } from './dict';
import { nodeChanged } from './node-copies';
import { ROOT, type BinderNode, type NodeId, type ProjectMeta, type Root, type SnapshotEntry } from './records';
import {
  cancelSave,
  contentSaveKey,
  saveSnapsNow,
  scheduleContentSave,
  scheduleMetaSave,
  setSaveError,
  snapsSaveKey,
} from './saving';
import { app } from './state.svelte';
import { currentStore } from './stores/store';
import { nodeById } from './tree';

/** What a change may do to the project besides changing the meta's own fields. */
export interface ProjectEdit {
  /** The node for changing, reported as changed; undefined for a missing node. */
  node(id: NodeId | null | undefined): BinderNode | undefined;
  /** `node`, with `modified` stamped now. */
  stamp(id: NodeId): BinderNode | undefined;
  /** The child list of a parent (ROOT: the top level) for changing in place; the parent is reported. */
  children(id: NodeId | Root): NodeId[] | undefined;
  /** Adds a new node to the nodes (the caller puts it into a list). */
  add(node: BinderNode): void;
  /** Removes nodes for good: their records, texts, snapshots, pending text writes and files. */
  remove(ids: readonly NodeId[]): void;
  /** Puts texts in one new map; `write` schedules each one's write (a new empty text needs none). */
  setTexts(texts: readonly (readonly [NodeId, string])[], write?: boolean): void;
}

const edit: ProjectEdit = {
  node(id) {
    const node = nodeById(id);
    if (node) nodeChanged(id as NodeId);
    return node;
  },
  stamp(id) {
    const node = edit.node(id);
    if (node) node.modified = Date.now();
    return node;
  },
  children(id) {
    if (id === ROOT) return app.meta?.top;
    return edit.node(id)?.children;
  },
  add(node) {
    const meta = app.meta as ProjectMeta;
    nodeChanged(node.id);
    meta.nodes = withEntry(meta.nodes, node.id, node);
  },
  remove(ids) {
    const meta = app.meta as ProjectMeta;
    const store = currentStore();
    for (const id of ids) {
      nodeChanged(id);
      removeEntry(meta.nodes, id);
      cancelSave(contentSaveKey(id));
      cancelSave(snapsSaveKey(id));
      if (store && app.hasProject) store.deleteContent(id).catch(setSaveError);
    }
    app.contents = copyWithout(app.contents, ids);
    app.snaps = copyWithout(app.snaps, ids);
  },
  setTexts(texts, write = true) {
    // One new map for them all rather than one per text.
    const contents = { ...app.contents };
    for (const [id, html] of texts) define(contents, id, html);
    app.contents = contents;
    if (write) for (const [id] of texts) scheduleContentSave(id);
  },
};

/** What a change returns: false when it found nothing to change (and changed nothing). */
export type ChangeResult = boolean | void;

/**
 * Runs a change to the project and schedules the meta's write; nothing happens without a project
 * or when the change returns false, which it must do before changing anything. True when it ran.
 */
export function editProject(change: (meta: ProjectMeta, edit: ProjectEdit) => ChangeResult): boolean {
  const meta = app.meta;
  if (!meta || change(meta, edit) === false) return false;
  scheduleMetaSave();
  return true;
}

/** Options of `editNode`. */
export interface NodeEditOptions {
  /** Stamp the node's `modified` (default true). */
  stamp?: boolean;
}

/** `editProject` for one node's own fields; nothing happens for a missing node. */
export function editNode(
  id: NodeId,
  change: (node: BinderNode, edit: ProjectEdit) => ChangeResult,
  options: NodeEditOptions = {},
): boolean {
  return editProject((meta, e) => {
    const node = entry(meta.nodes, id);
    if (!node || change(node, e) === false) return false;
    if (options.stamp === false) e.node(id);
    else e.stamp(id);
  });
}

/** Puts a node's snapshot list in a new map and writes the list whole at once (not while the sample is on show). */
export function editSnaps(id: NodeId, list: SnapshotEntry[]): void {
  app.snaps = copyWith(app.snaps, id, list);
  void saveSnapsNow(id, list);
}

/** True when two JSON-shaped values are equal (arrays and records by their JSON). */
export function sameJson(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  return (
    typeof a === 'object' &&
    typeof b === 'object' &&
    a !== null &&
    b !== null &&
    JSON.stringify(a) === JSON.stringify(b)
  );
}

/**
 * Copies onto target the fields whose values differ from its own, never `__proto__` nor the
 * skipped keys; false, copying nothing, when none differs. Fit as a change's last step.
 */
export function patchFields(target: object, fields: object, skip: readonly string[] = []): boolean {
  const into = target as Record<string, unknown>;
  const from = fields as Record<string, unknown>;
  const keys = Object.keys(from).filter((k) => k !== '__proto__' && !skip.includes(k) && !sameJson(into[k], from[k]));
  if (keys.length === 0) return false;
  for (const key of keys) into[key] = from[key];
  return true;
}
