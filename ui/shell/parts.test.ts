import { describe, expect, test } from 'vitest';
import { part } from './parts';

describe('a part of the interface loaded on first use', () => {
  test('is loaded once; once in, it is given as itself, so that an {#await} shows it in the same update', async () => {
    const module = { name: 'view' };
    let loads = 0;
    const get = part(async () => {
      loads++;
      return module;
    });
    const first = get();
    expect(first).toBeInstanceOf(Promise);
    expect(get()).toBe(first);
    expect(await first).toBe(module);
    expect(get()).toBe(module);
    expect(loads).toBe(1);
  });

  test('a failed load is tried again on the next use', async () => {
    const results = [new Error('chunk missing'), { name: 'view' }];
    const get = part(async () => {
      const next = results.shift();
      if (next instanceof Error) throw next;
      return next;
    });
    await expect(get()).rejects.toThrow('chunk missing');
    expect(await get()).toEqual({ name: 'view' });
    expect(results).toEqual([]);
  });
});
