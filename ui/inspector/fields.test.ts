import { describe, expect, test } from 'vitest';
import { deadlinePlan, newLabel, targetPercent, withKeyword, wordsFrom } from './fields';

describe('keywords', () => {
  test.each([
    ['appends the trimmed word', ['sea'], '  salt ', ['sea', 'salt']],
    ['refuses an exact duplicate', ['sea', 'salt'], 'salt ', null],
    ['keeps a word differing only in case', ['salt'], 'Salt', ['salt', 'Salt']],
    ['ignores blank text', ['sea'], '   ', null],
  ] as const)('%s', (_, list, typed, expected) => {
    expect(withKeyword(list, typed)).toEqual(expected);
  });
});

describe('number fields', () => {
  test.each([
    ['', 0],
    ['abc', 0],
    ['-50', 0],
    ['800', 800],
    [' 1250 ', 1250],
  ])('"%s" stores %d', (value, words) => {
    expect(wordsFrom(value)).toBe(words);
  });

  test.each([
    [1000, 800, 100],
    [0, 800, 0],
    [399, 800, 50],
    [5, 0, 0],
  ])('%d words of a %d target is %d%%', (words, target, percent) => {
    expect(targetPercent(words, target)).toBe(percent);
  });
});

describe('deadline', () => {
  const noon = Date.parse('2026-03-10T12:00:00Z');
  test.each([
    ['today', '2026-03-10', { left: 5000, days: 1, daily: 5000 }],
    ['already past', '2026-01-01', { left: 5000, days: 1, daily: 5000 }],
    ['tomorrow counts one day, rounded up', '2026-03-11', { left: 5000, days: 1, daily: 5000 }],
    ['three days on, rounding the daily figure up', '2026-03-13', { left: 5000, days: 3, daily: 1667 }],
  ])('%s', (_, deadline, plan) => {
    expect(deadlinePlan(80000, 75000, deadline, noon)).toEqual(plan);
  });

  test('words beyond the target leave nothing to go; no deadline gives no plan', () => {
    expect(deadlinePlan(1000, 1500, '2026-03-20', noon)).toEqual({ left: 0, days: 10, daily: 0 });
    expect(deadlinePlan(1000, 0, '', noon)).toBeNull();
  });
});

describe('added labels', () => {
  const labels = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `l${i}`, name: 'L', color: '#000000' }));
  test.each([
    [3, '#a26a8f'],
    [7, '#4f7cac'],
    [0, '#4f7cac'],
    [13, '#6b8e3a'],
  ])('after %d labels the colour is %s', (count, color) => {
    expect(newLabel(labels(count), 0)).toMatchObject({ name: 'New label', color });
  });

  test('the id is "l" and the time in base 36', () => {
    expect(newLabel([], 1_700_000_000_000).id).toBe('l' + (1_700_000_000_000).toString(36));
  });
});
