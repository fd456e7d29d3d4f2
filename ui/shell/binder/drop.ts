/** Where a Binder drop lands: the position within a row and the place in the tree it stands for. */
import type { NodeId, Root } from '../../project/records';
import type { DropPos } from '../shell-state.svelte';

/** Above this share of the row's height a drop goes before the row. */
export const BEFORE_BELOW = 0.28;
/** Past this share it goes after the row; between the two, inside. */
export const AFTER_ABOVE = 0.72;

/** The position a pointer at y (from the row's top) picks on a row of the given height; roots take only drops inside. */
export function dropPosition(root: boolean, y: number, height: number): DropPos {
  if (root) return 'inside';
  const share = height > 0 ? y / height : 0.5;
  if (share < BEFORE_BELOW) return 'before';
  if (share > AFTER_ABOVE) return 'after';
  return 'inside';
}

/** The row fields a drop place depends on. */
export interface DropRow {
  id: NodeId;
  parent: NodeId | Root;
  index: number;
}

/** The target list and index of a drop: the end of the row's children, or the row's own list at or past it. */
export function dropPlace(row: DropRow, pos: DropPos): { target: NodeId | Root; index: number } {
  if (pos === 'inside') return { target: row.id, index: Number.MAX_SAFE_INTEGER };
  return { target: row.parent, index: pos === 'before' ? row.index : row.index + 1 };
}
