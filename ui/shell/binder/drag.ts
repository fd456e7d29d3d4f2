/** Drag and drop of Binder rows: the hint while over a row, and the move on a drop. */
import { canMove, moveNode } from '../../project';
import type { BinderRow } from './binder-rows';
import { dropPlace, dropPosition } from './drop';
import { shell, type DropPos } from '../shell-state.svelte';

/** Marks the drag data of a Binder row, so a drag of one is known wherever it goes. */
const ROW_TYPE = 'application/x-larkpage-row';

/** Starts dragging a row's item: only a move is allowed, and the id travels as plain text. */
export function startDrag(row: BinderRow, event: DragEvent): void {
  shell.drag = row.id;
  if (event.dataTransfer) {
    event.dataTransfer.effectAllowed = 'move';
    event.dataTransfer.setData('text/plain', row.id);
    event.dataTransfer.setData(ROW_TYPE, row.id);
  }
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

/** Marks the Binder's tree: the one place a dragged row may be dropped. */
const BINDER_TREE = 'data-binder-tree';

/**
 * Refuses a dragged row anywhere outside the tree. A row carries its id as plain text, and the
 * page, the title or a field would take that as text dropped in and write the id into it.
 * A row is known by its drag data rather than by `drag`, which a drag that the web view never
 * ends (WebKitGTK may send no dragend for a refused drop) would leave set, refusing every drop.
 * Listens on the whole window, before anything under it; returns the teardown.
 */
export function refuseStrayDrops(win: Window = window): () => void {
  const refuse = (event: DragEvent) => {
    if (!event.dataTransfer?.types.includes(ROW_TYPE)) return;
    if (event.target instanceof Element && event.target.closest(`[${BINDER_TREE}]`)) return;
    event.preventDefault();
    event.stopPropagation();
    event.dataTransfer.dropEffect = 'none';
    if (event.type === 'drop') endDrag();
  };
  // No pointer event comes while a drag is on: one that comes means the drag is over, and a row
  // still marked as dragged (its dragend never came) is let go.
  const over = (event: PointerEvent) => {
    if (shell.drag !== null && (event.type === 'pointerdown' || event.buttons === 0)) endDrag();
  };
  win.addEventListener('dragover', refuse, true);
  win.addEventListener('drop', refuse, true);
  win.addEventListener('pointerdown', over, true);
  win.addEventListener('pointermove', over, true);
  return () => {
    win.removeEventListener('dragover', refuse, true);
    win.removeEventListener('drop', refuse, true);
    win.removeEventListener('pointerdown', over, true);
    win.removeEventListener('pointermove', over, true);
  };
}
