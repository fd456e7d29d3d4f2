import { describe, expect, test, vi } from 'vitest';
import { FakeFs } from './fake-fs';
import { FALLBACK_LOG, openProjectStore, saveToFile, type StoreDeps } from './store';

describe('openProjectStore', () => {
  test('uses the disk store in the host', async () => {
    const fs = new FakeFs();
    const inHost = vi.fn<() => boolean>(() => true);
    const store = await openProjectStore({ inHost, loadFs: async () => fs, log: () => {} });
    expect(store.kind).toBe('disk');
    expect(inHost).toHaveBeenCalledTimes(1);
    expect(fs.dirs.has('projects/main/docs')).toBe(true);
  });

  test.each<[string, Partial<StoreDeps>]>([
    ['outside the host', { inHost: () => false }],
    [
      'when the folders cannot be made',
      { inHost: () => true, loadFs: async () => Object.assign(new FakeFs(), { fail: (): unknown => 'denied' }) },
    ],
    [
      'when the file service cannot load',
      { inHost: () => true, loadFs: () => Promise.reject(new Error('chunk failed')) },
    ],
  ])('falls back to browser storage %s, with the log line', async (_, deps) => {
    const log = vi.fn();
    const store = await openProjectStore({ ...deps, log, storage: () => new Map() as unknown as Storage });
    expect(store.kind).toBe('local');
    expect(log).toHaveBeenCalledWith(FALLBACK_LOG, expect.anything());
  });
});

describe('saveToFile', () => {
  const run = async (name: string, chosen: string | null) => {
    const save = vi.fn(async (_options: unknown): Promise<string | null> => chosen);
    const fs = new FakeFs();
    const result = await saveToFile(name, 'text', { loadDialog: async () => ({ save }), loadFs: async () => fs });
    return { result, options: save.mock.calls[0]?.[0], fs };
  };

  test.each([
    ['notes', 'TXT', 'txt'],
    ['The Salt Road backup.json', 'JSON', 'json'],
    ['my.book.md', 'MD', 'md'],
  ])('%j offers one filter %s for %s', async (name, filter, ext) => {
    const { options } = await run(name, null);
    expect(options).toEqual({ defaultPath: name, filters: [{ name: filter, extensions: [ext] }] });
  });

  test('writes the chosen path, or nothing when declined', async () => {
    const saved = await run('a.txt', '/home/u/a.txt');
    expect(saved.result).toBe('saved');
    expect(saved.fs.files.get('/home/u/a.txt')).toBe('text');
    const declined = await run('a.txt', null);
    expect(declined.result).toBe('declined');
    expect(declined.fs.calls).toEqual([]);
  });
});
