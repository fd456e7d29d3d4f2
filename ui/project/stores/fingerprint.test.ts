import { describe, expect, test } from 'vitest';
import { fingerprint } from './fingerprint';

describe('fingerprint', () => {
  test('is the same for equal texts, however they were made', () => {
    const text = '{"html":"<p>Mara’s toll</p>"}';
    expect(fingerprint(text)).toBe(fingerprint(['{"html":"<p>Mara', '’s toll</p>"}'].join('')));
    expect(fingerprint('')).toBe(fingerprint(String()));
  });

  // Edits another window could make to a file: each must show, however small.
  const base = '{"html":"<p>The salt road ran along the causeway.</p>"}';
  test.each([
    ['one character changed', base.replace('salt', 'silt')],
    ['two characters swapped', base.replace('salt', 'slat')],
    ['case changed', base.replace('The', 'the')],
    ['one character added at the end', base + ' '],
    ['one character removed', base.replace('.', '')],
    ['a character outside Latin-1', base.replace('road', 'ro’d')],
    ['a surrogate pair', base.replace('road', 'ro😀')],
    ['the same length, far apart', base.replace('T', 'X').replace('y.', 'yx')],
    ['emptied', ''],
  ])('differs: %s', (_, changed) => {
    expect(changed).not.toBe(base);
    expect(fingerprint(changed)).not.toBe(fingerprint(base));
  });

  test('differs across many near-identical files (no collisions among 20,000 one-word edits)', () => {
    const seen = new Set<string>();
    for (let i = 0; i < 20_000; i++) seen.add(fingerprint(`{"html":"<p>word ${i} and ${i % 7}</p>"}`));
    expect(seen.size).toBe(20_000);
  });
});
