/**
 * Reloading the project from disk after another window on the same folder changed it. Nothing
 * typed in this window is dropped without a copy: a text that differs from the disk's becomes a
 * snapshot of its document, a field (a title, synopsis or notes, the project's title) that this
 * window changed and the other did not keeps this window's value, and a document this window has
 * but the disk's project lacks goes back in at the end of the Manuscript with its text.
 */
import { editSnaps, sameJson } from './change';
import { cloneJson, define, entry, isRecord, type Dict } from './dict';
import { installProject } from './lifecycle';
import { plainMeta } from './node-copies';
import type { NodeId, ProjectMeta, SnapshotEntry } from './records';
import {
  cancelScheduledSaves,
  lastStoredMeta,
  noteStoredMeta,
  scheduleContentSave,
  scheduleMetaSave,
  setSaveError,
} from './saving';
import { trimToBudget } from './snapshots';
import { app } from './state.svelte';
import { currentStore } from './stores/store';

/** The title of the snapshot that keeps this window's text of a document when the project is reloaded. */
export const BEFORE_RELOADING = 'Before reloading';

/** The message when the disk holds no project to reload; this window's project stays. */
export const NOTHING_TO_RELOAD = 'Could not reload: the project folder holds no project.';

/** Reads the project from disk again and puts it in place of this window's, keeping this window's texts as above. */
export async function reloadProject(): Promise<void> {
  const store = currentStore();
  if (!store || !app.meta) return;
  const mine = cloneJson(plainMeta(app.meta));
  const myTexts: Dict<string> = { ...app.contents };
  const selected = app.selected;
  const base = lastStoredMeta();
  cancelScheduledSaves();
  let project;
  try {
    project = await store.loadProject();
  } catch (error) {
    setSaveError(error);
    return;
  }
  if (!project || !isRecord(project.meta) || !isRecord(project.meta.nodes)) {
    app.save = { state: 'error', error: NOTHING_TO_RELOAD };
    return;
  }
  const { meta } = project;
  noteStoredMeta(cloneJson(meta));
  const contents: Dict<string> = isRecord(project.contents) ? (project.contents as Dict<string>) : {};
  const snaps: Dict<SnapshotEntry[]> = isRecord(project.snaps) ? (project.snaps as Dict<SnapshotEntry[]>) : {};
  const now = Date.now();

  const kept: NodeId[] = [];
  for (const id of Object.keys(meta.nodes)) {
    const here = entry(myTexts, id) ?? '';
    if (here === '' || here === (entry(contents, id) ?? '')) continue;
    define(snaps, id, trimToBudget([{ at: now, title: BEFORE_RELOADING, html: here }, ...(entry(snaps, id) ?? [])]));
    kept.push(id);
  }

  const carried = base !== null && carryOver(mine, meta, base);
  const back = nodesToPutBack(mine, meta.nodes, myTexts);
  const draft = entry(meta.nodes, meta.draftId);
  if (draft) {
    for (const id of back.top) draft.children.push(id);
    for (const id of back.all) {
      const node = entry(mine.nodes, id)!;
      node.children = node.children.filter((c) => back.all.has(c));
      define(meta.nodes, id, node);
      define(contents, id, entry(myTexts, id) ?? '');
    }
  }

  installProject(meta, contents, snaps);
  if (selected !== null && entry(app.meta!.nodes, selected)) app.selected = selected;
  app.save = { state: 'saved', error: '' };
  for (const id of kept) editSnaps(id, entry(app.snaps, id) ?? []);
  if (draft && back.top.length > 0) for (const id of back.all) scheduleContentSave(id);
  if (carried || (draft && back.top.length > 0)) scheduleMetaSave();
}

// What the writer sets on a node, and on the project, that a reload carries over field by field.
const NODE_FIELDS = ['title', 'synopsis', 'notes', 'label', 'status', 'keywords', 'include', 'target'];
const PROJECT_FIELDS = ['title', 'author', 'labels'];
const PROJECT_RECORDS = ['targets', 'compile'];

/**
 * Copies onto `disk` every field that this window changed since `base` (the meta as it last read
 * or stored it) and the other window left as it was; true when it copied any. Where both changed
 * a field the disk's value stays.
 */
function carryOver(mine: ProjectMeta, disk: ProjectMeta, base: ProjectMeta): boolean {
  let carried = false;
  const carry = (here: unknown, there: unknown, before: unknown, keys: readonly string[]): boolean => {
    if (!isRecord(here) || !isRecord(there) || !isRecord(before)) return false;
    let any = false;
    for (const key of keys) {
      if (!Object.hasOwn(here, key) || sameJson(here[key], before[key]) || !sameJson(there[key], before[key])) continue;
      there[key] = cloneJson(here[key]);
      any = true;
    }
    return any;
  };
  for (const id of Object.keys(disk.nodes)) {
    const here = entry(mine.nodes, id);
    const there = entry(disk.nodes, id);
    if (!here || !there || !carry(here, there, entry(base.nodes, id), NODE_FIELDS)) continue;
    there.modified = Math.max(there.modified, here.modified);
    carried = true;
  }
  if (carry(mine, disk, base, PROJECT_FIELDS)) carried = true;
  for (const key of PROJECT_RECORDS) {
    const [here, there, before] = [mine, disk, base].map((m) => (m as unknown as Dict<unknown>)[key]);
    if (isRecord(here) && carry(here, there, before, Object.keys(here))) carried = true;
  }
  return carried;
}

/**
 * The nodes of this window's meta that the disk's lacks and that hold text here (themselves or
 * below): all of them, and the top-most, whose parent is not among them.
 */
function nodesToPutBack(
  mine: { nodes: Dict<{ type: string; children: NodeId[] }> },
  onDisk: Dict<unknown>,
  texts: Dict<string>,
): { all: Set<NodeId>; top: NodeId[] } {
  const absent = new Set(
    Object.keys(mine.nodes).filter((id) => !Object.hasOwn(onDisk, id) && !isRootType(mine.nodes[id].type)),
  );
  const parent = new Map<NodeId, NodeId>();
  for (const id of Object.keys(mine.nodes)) for (const c of mine.nodes[id].children) parent.set(c, id);
  const all = new Set<NodeId>();
  const top: NodeId[] = [];
  const subtree = (id: NodeId, seen: Set<NodeId>): NodeId[] => {
    if (seen.has(id) || !absent.has(id)) return [];
    seen.add(id);
    return [id, ...mine.nodes[id].children.flatMap((c) => subtree(c, seen))];
  };
  for (const id of absent) {
    const p = parent.get(id);
    if (p !== undefined && absent.has(p)) continue;
    const ids = subtree(id, new Set());
    if (!ids.some((n) => (entry(texts, n) ?? '') !== '' || hasOwnWords(mine.nodes[n]))) continue;
    top.push(id);
    for (const n of ids) all.add(n);
  }
  return { all, top };
}

/** True for a node with a synopsis or notes: words of the writer's that only the meta holds. */
function hasOwnWords(node: unknown): boolean {
  return isRecord(node) && ((node.synopsis ?? '') !== '' || (node.notes ?? '') !== '');
}

function isRootType(type: string): boolean {
  return type === 'draft' || type === 'research' || type === 'trash';
}
