import { describe, expect, test } from 'vitest';
import { OVERSCAN_PX, rowAtY, rowOffsets, rowsToDraw } from './window';

describe('outline rows drawn', () => {
  // 1,000 rows of 50 px, the tenth 500 px tall (a long synopsis).
  const tops = rowOffsets(1000, (i) => (i === 10 ? 500 : 50));

  test('offsets sum the heights before each row', () => {
    expect([tops[0], tops[10], tops[11], tops[1000]]).toEqual([0, 500, 1000, 50450]);
  });

  test.each([
    [0, 0],
    [499, 9],
    [500, 10],
    [999, 10],
    [1000, 11],
    [1e9, 999],
    [-40, 0],
  ])('y %d falls in row %d', (y, row) => {
    expect(rowAtY(tops, y)).toBe(row);
  });

  test('the view and its margins are drawn, and a focused row far away is kept in order', () => {
    const top = 20000;
    const drawn = rowsToDraw(tops, top, 800, [3, 990]);
    const first = rowAtY(tops, top - OVERSCAN_PX);
    const last = rowAtY(tops, top + 800 + OVERSCAN_PX);
    expect(drawn).toEqual([3, ...Array.from({ length: last - first + 1 }, (_, i) => first + i), 990]);
    expect(tops[last + 1] - tops[first]).toBeGreaterThanOrEqual(800 + 2 * OVERSCAN_PX);
  });

  test('no rows, nothing drawn; a pinned row already in view is drawn once', () => {
    expect(
      rowsToDraw(
        rowOffsets(0, () => 50),
        0,
        800,
        [0],
      ),
    ).toEqual([]);
    expect(
      rowsToDraw(
        rowOffsets(3, () => 50),
        0,
        800,
        [1],
      ),
    ).toEqual([0, 1, 2]);
  });
});
