/**
 * Which outline rows to draw: those in view and a margin around them, plus the row holding the
 * focus, so a thousand rows cost a screenful. Rows differ in height (synopses grow with their
 * text): heights measured once drawn are kept by id, and rows not measured yet count as the
 * typical height.
 */

/** Pixels drawn beyond each edge of the view, so quick scrolling shows no gap. */
export const OVERSCAN_PX = 800;

/** The tops of the rows and, last, the height of all of them together. */
export function rowOffsets(count: number, heightOf: (i: number) => number): Float64Array {
  const tops = new Float64Array(count + 1);
  for (let i = 0; i < count; i++) tops[i + 1] = tops[i] + heightOf(i);
  return tops;
}

/** The first row whose bottom is below y (the last row when y is beyond them all). */
export function rowAtY(tops: Float64Array, y: number): number {
  const count = tops.length - 1;
  let lo = 0;
  let hi = count - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid + 1] <= y) lo = mid + 1;
    else hi = mid;
  }
  return Math.max(0, lo);
}

/** The rows to draw for a view from top (relative to the first row), height tall, with the pinned rows added, in order. */
export function rowsToDraw(tops: Float64Array, top: number, height: number, pinned: readonly number[]): number[] {
  const count = tops.length - 1;
  if (count <= 0) return [];
  const first = rowAtY(tops, top - OVERSCAN_PX);
  const last = rowAtY(tops, top + height + OVERSCAN_PX);
  const out: number[] = [];
  for (let i = first; i <= last; i++) out.push(i);
  for (const p of pinned) if (p >= 0 && p < count && (p < first || p > last) && !out.includes(p)) out.push(p);
  return out.sort((a, b) => a - b);
}
