/** Drag and drop of Binder rows: the hint while over a row, and the move on a drop. */
import { canMove, moveNode } from '../../project';
import { guardItemDrags, markItemDrag } from '../../views/item-drags';
import type { BinderRow } from './binder-rows';
import { dropPlace, dropPosition } from './drop';
import { shell, type DropPos } from '../shell-state.svelte';

/** Marks the drag data of a Binder row, so a drag of one is known wherever it goes. */
const ROW_TYPE = 'application/x-larkpage-row';

/** Starts dragging a row's item: only a move is allowed, and the id travels as plain text. */
export function startDrag(row: BinderRow, event: DragEvent): void {
  shell.drag = row.id;
  if (event.dataTransfer) markItemDrag(event.dataTransfer, ROW_TYPE, row.id);
}

function setHint(id: string, pos: DropPos): void {
  const hint = shell.dropHint;
  if (hint?.id !== id || hint.pos !== pos) shell.dropHint = { id, pos };
}

/**
 * The row whose line a drag event is on, for the tree's handlers: one set for all its rows rather
 * than one per row, each added as the Binder mounts. Null outside a line (the gaps, an open menu).
 */
export function lineOf(event: Event, rows: readonly BinderRow[]): { row: BinderRow; line: HTMLElement } | null {
  const line = event.target instanceof Element ? event.target.closest<HTMLElement>('.line') : null;
  const item = line?.parentElement;
  if (!line || item?.getAttribute('role') !== 'treeitem') return null;
  const row = rows.find((r) => r.id === item.dataset.id);
  return row ? { row, line } : null;
}

/** Over a row: accepts the drop and shows where it lands when the move is allowed, else refuses it. */
export function dragOver(row: BinderRow, event: DragEvent, box: DOMRect): void {
  const dragged = shell.drag;
  if (dragged === null) return; // not a drag from the Binder
  const pos = dropPosition(row.root, event.clientY - box.top, box.height);
  if (canMove(dragged, dropPlace(row, pos).target)) {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
    setHint(row.id, pos);
  } else if (shell.dropHint !== null) {
    shell.dropHint = null;
  }
}

/** Leaving a row's line (not merely into one of its parts) takes its hint away. */
export function dragLeave(row: BinderRow, line: HTMLElement, event: DragEvent): void {
  const into = event.relatedTarget;
  if (into instanceof Node && line.contains(into)) return;
  if (shell.dropHint?.id === row.id) shell.dropHint = null;
}

/** However a drag ends, nothing of it remains. */
export function endDrag(): void {
  shell.drag = null;
  shell.dropHint = null;
}

/** A drop on a row: moves the item where the row's hint said; a row dropped inside opens. */
export function dropOn(row: BinderRow, event: DragEvent): void {
  event.preventDefault();
  const dragged = shell.drag;
  const hint = shell.dropHint;
  endDrag();
  if (dragged === null || hint === null || hint.id !== row.id) return;
  const { target, index } = dropPlace(row, hint.pos);
  if (moveNode(dragged, target, index) && hint.pos === 'inside') shell.expanded.set(row.id, true);
}

/** Refuses a dragged row anywhere outside the Binder's tree (marked `data-binder-tree`); returns the teardown. */
export function refuseStrayDrops(win: Window = window): () => void {
  return guardItemDrags(ROW_TYPE, '[data-binder-tree]', { active: () => shell.drag !== null, end: endDrag }, win);
}
