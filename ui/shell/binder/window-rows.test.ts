import { describe, expect, it } from 'vitest';
import { OVERSCAN, revealTop, rowAt, rowsToDraw, rowTop, totalHeight, type RowLayout } from './window-rows';

const plain: RowLayout = { count: 1000, tallIndex: -1, extra: 0 };
const withMenu: RowLayout = { count: 1000, tallIndex: 10, extra: 100 };

describe('row windowing', () => {
  it('places rows below an open menu lower by the menu’s height, and finds rows back from a height', () => {
    expect([rowTop(withMenu, 10), rowTop(withMenu, 11), totalHeight(withMenu)]).toEqual([320, 452, 32100]);
    expect([rowAt(withMenu, 330), rowAt(withMenu, 440), rowAt(withMenu, 452), rowAt(plain, 1e9)]).toEqual([
      10, 10, 11, 999,
    ]);
  });

  it('draws the view and its margins, keeping pinned rows far away in order', () => {
    const drawn = rowsToDraw(plain, 3200, 320, [2, 900, 2]);
    expect(drawn[0]).toBe(2);
    expect(drawn[1]).toBe(100 - OVERSCAN);
    expect(drawn.at(-2)).toBe(110 + OVERSCAN);
    expect(drawn.at(-1)).toBe(900);
    expect(new Set(drawn).size).toBe(drawn.length);
    expect(rowsToDraw({ count: 0, tallIndex: -1, extra: 0 }, 0, 500, [0])).toEqual([]);
  });

  it.each([
    ['already in view', 5, 0, 0],
    ['above the view', 5, 400, 160],
    ['below the view', 40, 0, 41 * 32 - 320],
  ])('reveals a row %s with the least scrolling', (_name, row, from, to) => {
    expect(revealTop(plain, row, from, 320)).toBe(to);
  });
});
