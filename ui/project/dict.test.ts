import { expect, test } from 'vitest';
import { copyWith, copyWithout, entry, hasEntry } from './dict';

test('copyWith and copyWithout leave the map as it was and keep hostile ids as own entries', () => {
  const map = JSON.parse('{"__proto__":"p","a":"x"}') as Record<string, string>;
  const next = copyWith(map, 'toString', 't');
  expect([entry(next, '__proto__'), entry(next, 'toString'), entry(next, 'a'), hasEntry(map, 'toString')]).toEqual([
    'p',
    't',
    'x',
    false,
  ]);
  const again = copyWith(next, '__proto__', 'q');
  expect([Object.getPrototypeOf(again), entry(again, '__proto__'), entry(next, '__proto__')]).toEqual([
    Object.prototype,
    'q',
    'p',
  ]);
  const fewer = copyWithout(again, ['__proto__', 'missing']);
  expect([Object.keys(fewer), hasEntry(again, '__proto__')]).toEqual([['a', 'toString'], true]);
  expect(copyWithout(fewer, ['missing', 'constructor'])).toBe(fewer);
});
