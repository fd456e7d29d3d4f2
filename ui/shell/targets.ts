/** The figures of the top bar's word-target button. */

/** A share of a target in percent, at most 100; 0 when there is no target. */
export function share(words: number, target: number): number {
  return target > 0 ? Math.min(100, (words / target) * 100) : 0;
}

/** The circumference of the ring (radius 15). */
export const RING = 94.25;

/** The ring's dash for a share: that part of the circle drawn, then a full gap. */
export function ringDash(percent: number): string {
  return `${(percent / 100) * RING} ${RING}`;
}
