/**
 * Which Binder rows to draw: those in view and a margin around them, plus rows that hold focus or
 * an open menu, so a thousand rows cost a screenful. Rows are 32 px; the one row with an open menu
 * is taller by the menu's height.
 */

/** The height of a row without its menu. */
export const ROW_HEIGHT = 32;
/** Rows drawn beyond each edge of the view, so quick scrolling shows no gap. */
export const OVERSCAN = 12;

/** The layout of the rows: how many, and which one (if any) is taller and by how much. */
export interface RowLayout {
  count: number;
  tallIndex: number;
  extra: number;
}

/** The top of row i. */
export function rowTop(layout: RowLayout, i: number): number {
  return i * ROW_HEIGHT + (layout.tallIndex >= 0 && i > layout.tallIndex ? layout.extra : 0);
}

/** The height of all rows together. */
export function totalHeight(layout: RowLayout): number {
  return layout.count * ROW_HEIGHT + (layout.tallIndex >= 0 ? layout.extra : 0);
}

/** The row at height y (clamped to the rows there are). */
export function rowAt(layout: RowLayout, y: number): number {
  const { tallIndex, extra } = layout;
  let i = Math.floor(y / ROW_HEIGHT);
  if (tallIndex >= 0 && i > tallIndex) i = Math.max(tallIndex, Math.floor((y - extra) / ROW_HEIGHT));
  return Math.min(Math.max(i, 0), Math.max(layout.count - 1, 0));
}

/** The indexes to draw for a view from scrollTop, height tall, with the pinned rows added in order. */
export function rowsToDraw(layout: RowLayout, scrollTop: number, height: number, pinned: readonly number[]): number[] {
  if (layout.count === 0) return [];
  const first = Math.max(0, rowAt(layout, scrollTop) - OVERSCAN);
  const last = Math.min(layout.count - 1, rowAt(layout, scrollTop + height) + OVERSCAN);
  const out: number[] = [];
  for (const p of pinned) if (p >= 0 && p < first && !out.includes(p)) out.push(p);
  out.sort((a, b) => a - b);
  for (let i = first; i <= last; i++) out.push(i);
  const after = pinned.filter((p) => p > last && p < layout.count);
  for (const p of [...new Set(after)].sort((a, b) => a - b)) out.push(p);
  return out;
}

/** The scroll position that brings row i fully into a view of the given height, changing it as little as possible. */
export function revealTop(layout: RowLayout, i: number, scrollTop: number, height: number): number {
  const top = rowTop(layout, i);
  const bottom = top + ROW_HEIGHT;
  if (top < scrollTop) return top;
  if (bottom > scrollTop + height) return Math.max(0, bottom - height);
  return scrollTop;
}
