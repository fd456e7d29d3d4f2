/**
 * Changes to the project in `app`. Each is one `editProject` or `editNode` (see change.ts), which
 * reports the nodes it changes, skips a change that changes nothing and schedules the writes;
 * none waits for the store.
 */
import { editNode, editProject, patchFields, sameJson, type ProjectEdit } from './change';
import { cloneJson, entry } from './dict';
import { showToast } from './messages';
import {
  ROOT,
  newId,
  newNode,
  type BinderNode,
  type CompileSettings,
  type LabelEntry,
  type NodeId,
  type ProjectMeta,
  type ProjectTargets,
  type Root,
} from './records';
import { app } from './state.svelte';
import { todayStamp } from './text';
import { childrenIn, draftWords, flattenSubtree, isInDraftIn, isInTrash, isRoot, nodeById, parentOf } from './tree';
import { countWords } from './words';

/** A place in the tree: a parent (or ROOT) and a position in its list. */
export type MoveTarget = NodeId | Root;

/** The four ways `nudgeNode` moves a node within the tree. */
export type NudgeDirection = 'up' | 'down' | 'in' | 'out';

/** The node fields views may change through `updateNode`. */
export type NodeFields = Partial<Omit<BinderNode, 'id'>>;

/** Selects a node and ends any Binder rename; nothing happens for a missing node, and only the rename ends for the selected one. */
export function selectNode(id: NodeId): void {
  if (!nodeById(id)) return;
  app.renaming = null;
  editProject(() => {
    if (app.selected === id) return false;
    app.selected = id;
  });
}

/** Copies the given fields onto a node and stamps `modified`; nothing happens for a missing node or when every field is as given. */
export function updateNode(id: NodeId, fields: NodeFields): void {
  editNode(id, (node) => patchFields(node, fields, ['id']));
}

/** Stores a document's text, recounts its words and schedules both writes; an equal text changes nothing. */
export function setDocumentHtml(id: NodeId, html: string): void {
  if ((entry(app.contents, id) ?? '') === html) return;
  editProject((_, edit) => {
    edit.setTexts([[id, html]]);
    const node = edit.stamp(id);
    if (node) node.words = countWords(html);
  });
}

/** Options of `addNode`. */
export interface AddNodeOptions {
  title?: string;
  /** Put the new row into rename mode (default true). */
  rename?: boolean;
}

/**
 * Adds a folder or document next to the selection: after a selected document, at the end of a
 * selected folder or root, or at the end of the Manuscript when nothing usable is selected.
 * Returns the new id (null only before a project is in place).
 */
export function addNode(type: 'folder' | 'text', options: AddNodeOptions = {}): NodeId | null {
  let added: NodeId | null = null;
  editProject((meta, edit) => {
    const { parent, index } = placeForNew(meta);
    const include = isInDraftIn(meta, parent);
    const node = newNode(type, options.title ?? (type === 'folder' ? 'New Folder' : 'Untitled'), {
      include,
      label: type === 'text' && include ? 'l3' : null,
    });
    edit.add(node);
    const list = edit.children(parent) ?? meta.top;
    list.splice(Math.min(index, list.length), 0, node.id);
    // An empty text needs no file until it is written to.
    edit.setTexts([[node.id, '']], false);
    app.selected = node.id;
    app.renaming = options.rename === false ? null : node.id;
    added = node.id;
  });
  return added;
}

function placeForNew(meta: ProjectMeta): { parent: MoveTarget; index: number } {
  const manuscript = (): { parent: MoveTarget; index: number } => {
    const parent: MoveTarget = entry(meta.nodes, meta.draftId) ? meta.draftId : ROOT;
    return { parent, index: Infinity };
  };
  const sel = app.selected;
  const node = sel === null ? undefined : entry(meta.nodes, sel);
  if (!node || sel === null || sel === meta.trashId || isInTrash(sel)) return manuscript();
  if (node.type !== 'text') return { parent: sel, index: Infinity };
  const parent = parentOf(sel);
  if (parent === null) return manuscript();
  return { parent, index: childrenIn(meta, parent).indexOf(sel) + 1 };
}

/** False for a root, for the node itself as target, for a target below the node, and for missing nodes. */
export function canMove(id: NodeId, target: MoveTarget): boolean {
  if (!nodeById(id) || isRoot(id) || target === id) return false;
  if (target === ROOT) return true;
  if (!nodeById(target)) return false;
  const seen = new Set<string>();
  let at: NodeId | Root | null = target;
  while (at !== null && at !== ROOT && !seen.has(at)) {
    if (at === id) return false;
    seen.add(at);
    at = parentOf(at);
  }
  return true;
}

/** Moves a node into target's list at index (clamped); returns false and changes nothing when it may not move. */
export function moveNode(id: NodeId, target: MoveTarget, index: number): boolean {
  return editProject((_, edit) => {
    if (!canMove(id, target)) return false;
    place(edit, id, target, index);
  });
}

/** Takes a node out of its list and puts it into target's at index (clamped), stamping it; `canMove` has said yes. */
function place(edit: ProjectEdit, id: NodeId, target: MoveTarget, index: number): void {
  const from = parentOf(id);
  let at = Number.isFinite(index) ? Math.trunc(index) : Infinity;
  if (from !== null) {
    const list = edit.children(from);
    const pos = list ? list.indexOf(id) : -1;
    if (list && pos !== -1) {
      list.splice(pos, 1);
      if (from === target && pos < at) at -= 1;
    }
  }
  const dest = edit.children(target) as NodeId[];
  dest.splice(Math.max(0, Math.min(at, dest.length)), 0, id);
  edit.stamp(id);
}

/** Moves a node one place up or down, into the end of the sibling before it, or out after its parent. */
export function nudgeNode(id: NodeId, direction: NudgeDirection): void {
  const meta = app.meta;
  const parent = parentOf(id);
  if (!meta || parent === null) return;
  const list = childrenIn(meta, parent);
  const i = list.indexOf(id);
  const n = list.length;
  if (direction === 'up' && i > 0) moveNode(id, parent, i - 1);
  else if (direction === 'down' && i < n - 1) moveNode(id, parent, i + 2);
  else if (direction === 'in' && i > 0) {
    const sibling = list[i - 1];
    moveNode(id, sibling, childrenIn(meta, sibling).length);
  } else if (direction === 'out' && parent !== ROOT && !isRoot(parent)) {
    const grand = parentOf(parent);
    if (grand !== null) moveNode(id, grand, childrenIn(meta, grand).indexOf(parent) + 1);
  }
}

/** Moves a node to the top of the Trash, remembering where it came from, and selects a neighbour. */
export function trashNode(id: NodeId): void {
  const meta = app.meta;
  const node = nodeById(id);
  if (!meta || !node || isRoot(id) || isInTrash(id) || !canMove(id, meta.trashId)) return;
  const parent = parentOf(id);
  const siblings = parent === null ? [] : childrenIn(meta, parent);
  const i = siblings.indexOf(id);
  const noted = siblings[i + 1] ?? siblings[i - 1] ?? parent;
  editProject((_, edit) => {
    (edit.node(id) as BinderNode).trashedFrom = parent === ROOT || parent === null ? null : parent;
    place(edit, id, meta.trashId, 0);
    const next = noted === ROOT || noted === null ? meta.draftId : noted;
    if (nodeById(next)) {
      app.selected = next;
      app.renaming = null;
    }
  });
  showToast('Moved to Trash');
}

/** Puts a node back at the end of the parent it was trashed from, or of the Manuscript. */
export function restoreNode(id: NodeId): void {
  const meta = app.meta;
  const node = nodeById(id);
  if (!meta || !node) return;
  const from = node.trashedFrom;
  let dest: NodeId =
    typeof from === 'string' && nodeById(from) && !isInTrash(from) && from !== meta.trashId ? from : meta.draftId;
  if (!canMove(id, dest)) dest = meta.draftId;
  if (!canMove(id, dest)) return;
  editProject((_, edit) => {
    delete (edit.node(id) as BinderNode).trashedFrom;
    place(edit, id, dest, Infinity);
  });
  showToast('Restored');
}

/** Deletes everything in the Trash for good, with its files. */
export function emptyTrash(): void {
  const meta = app.meta;
  const trash = meta ? nodeById(meta.trashId) : undefined;
  if (!meta || !trash) return;
  const doomed = flattenSubtree(meta.trashId).map((row) => row.id);
  if (doomed.length === 0) {
    showToast('Trash is already empty');
    return;
  }
  editProject((_, edit) => {
    edit.remove(doomed);
    (edit.node(meta.trashId) as BinderNode).children = [];
    if (!nodeById(app.selected)) app.selected = nodeById(meta.draftId) ? meta.draftId : null;
  });
  const n = doomed.length;
  showToast(`Deleted ${n} item${n > 1 ? 's' : ''} for good`);
}

/** Copies a node and everything below it, right after it; the top copy's title gets " copy". */
export function duplicateNode(id: NodeId): void {
  const meta = app.meta;
  const node = nodeById(id);
  if (!meta || !node || isRoot(id)) return;
  const parent = parentOf(id);
  if (parent === null) return;
  editProject((_, edit) => {
    const seen = new Set<NodeId>();
    const texts: [NodeId, string][] = [];
    const copyOf = (srcId: NodeId): NodeId => {
      seen.add(srcId);
      const src = nodeById(srcId) as BinderNode;
      const copy = cloneJson(src);
      copy.id = newId();
      copy.children = src.children.filter((c) => !seen.has(c) && nodeById(c) !== undefined).map(copyOf);
      edit.add(copy);
      texts.push([copy.id, entry(app.contents, srcId) ?? '']);
      return copy.id;
    };
    const top = copyOf(id);
    edit.setTexts(texts);
    (edit.node(top) as BinderNode).title += ' copy';
    const list = edit.children(parent) as NodeId[];
    list.splice(list.indexOf(id) + 1, 0, top);
    app.selected = top;
    app.renaming = null;
  });
}

/** Copies project fields (the title and the author) onto the meta; fields as given change nothing. */
export function updateProject(fields: Partial<Pick<ProjectMeta, 'title' | 'author'>>): void {
  editProject((meta) => patchFields(meta, fields));
}

/** Copies target fields onto the targets; word targets are never negative; fields as given change nothing. */
export function updateTargets(fields: Partial<ProjectTargets>): void {
  const next = { ...fields };
  if (typeof next.draft === 'number') next.draft = Math.max(0, next.draft);
  if (typeof next.session === 'number') next.session = Math.max(0, next.session);
  editProject((meta) => patchFields(meta.targets, next));
}

/** Copies compile fields onto the compile settings; fields as given change nothing. */
export function updateCompile(fields: Partial<CompileSettings>): void {
  editProject((meta) => patchFields(meta.compile, fields));
}

/** Replaces the label list; nodes that carried a label no longer in the list lose it. An equal list changes nothing. */
export function setLabels(labels: LabelEntry[]): void {
  editProject((meta, edit) => {
    if (sameJson(meta.labels, labels)) return false;
    const kept = new Set(labels.map((l) => l.id));
    const dropped = new Set(meta.labels.map((l) => l.id).filter((l) => !kept.has(l)));
    meta.labels = labels.map((l) => ({ ...l }));
    if (dropped.size === 0) return;
    for (const nid of Object.keys(meta.nodes)) {
      const label = meta.nodes[nid].label;
      if (label !== null && dropped.has(label)) (edit.node(nid) as BinderNode).label = null;
    }
  });
}

/** Starts today's count afresh from the manuscript words now. */
export function resetSession(): void {
  editProject((meta) => {
    meta.session = { date: todayStamp(), start: draftWords() };
  });
}
