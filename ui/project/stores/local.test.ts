import { describe, expect, test } from 'vitest';
import { LocalProjectStore, STORAGE_FULL, type KeyValueStorage } from './local';
import { blankProject } from '../templates';

class MemoryStorage implements KeyValueStorage {
  readonly map = new Map<string, string>();
  full = false;
  getItem(key: string): string | null {
    return this.map.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.full) throw new DOMException('quota', 'QuotaExceededError');
    this.map.set(key, value);
  }
  removeItem(key: string): void {
    if (this.full) throw new Error('blocked');
    this.map.delete(key);
  }
}

describe('LocalProjectStore', () => {
  test('keeps records under vazad: keys and reads them back', async () => {
    const storage = new MemoryStorage();
    const store = new LocalProjectStore(() => storage);
    const { meta } = blankProject();
    const id = meta.draftId;
    await store.saveMeta(meta);
    await store.saveContent(id, '<p>é</p>');
    await store.saveSnaps(id, [{ at: 1, title: '', html: 'x' }]);
    await store.saveContent('../x', 'y');
    expect([...storage.map.keys()]).toEqual([
      'vazad:proj-main',
      `vazad:proj-main/doc/${id}`,
      `vazad:proj-main/snap/${id}`,
      'vazad:proj-main/doc/%2E%2E%2Fx',
    ]);
    expect(storage.getItem(`vazad:proj-main/doc/${id}`)).toBe('{"html":"<p>é</p>"}');
    const loaded = await store.loadProject();
    expect(loaded?.contents).toEqual({ [id]: '<p>é</p>' });
    expect(loaded?.snaps[id]).toHaveLength(1);
  });

  test('a failed write fails with the storage message; deleting ignores failures', async () => {
    const storage = new MemoryStorage();
    const store = new LocalProjectStore(() => storage);
    storage.full = true;
    await expect(store.saveContent('a', 'x')).rejects.toThrow(STORAGE_FULL);
    await expect(store.saveMeta(blankProject().meta)).rejects.toThrow('Browser storage is full or blocked.');
    await expect(store.deleteContent('a')).resolves.toBeUndefined();
  });

  test('storage that cannot even be reached reads as empty and fails writes', async () => {
    const store = new LocalProjectStore(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(await store.loadProject()).toBeNull();
    await expect(store.saveSnaps('a', [])).rejects.toThrow(STORAGE_FULL);
  });

  test('a stored meta without nodes comes back with empty texts, and counts as unreadable', async () => {
    const storage = new MemoryStorage();
    storage.map.set('vazad:proj-main', '{"title":"x"}');
    const store = new LocalProjectStore(() => storage);
    expect(await store.loadProject()).toEqual({
      meta: { title: 'x' },
      contents: {},
      snaps: {},
    });
    expect(store.projectUnreadable).toBe(true);
    const empty = new LocalProjectStore(() => new MemoryStorage());
    expect([await empty.loadProject(), empty.projectUnreadable]).toEqual([null, false]);
  });

  test('an unreadable stored meta is kept aside before it is replaced', async () => {
    const storage = new MemoryStorage();
    storage.map.set('vazad:proj-main', '{broken');
    const store = new LocalProjectStore(
      () => storage,
      () => 77,
    );
    expect(await store.loadProject()).toBeNull();
    expect(store.projectUnreadable).toBe(true);
    await store.saveMeta(blankProject().meta);
    expect(storage.getItem('vazad:proj-main.unreadable-77')).toBe('{broken');
  });

  test('a project written over an unreadable stored meta keeps aside the records it replaces', async () => {
    const storage = new MemoryStorage();
    storage.map.set('vazad:proj-main', '{broken');
    storage.map.set('vazad:proj-main/doc/a', '{"html":"<p>written after the backup</p>"}');
    storage.map.set('vazad:proj-main/doc/b', '{"html":"<p>same</p>"}');
    const store = new LocalProjectStore(
      () => storage,
      () => 77,
    );
    expect(await store.loadProject()).toBeNull();
    const { meta } = blankProject();
    await store.replaceAll(
      { meta, contents: { a: '<p>from the backup</p>', c: '<p>new</p>' }, snaps: {} },
      [],
      () => {},
    );
    expect([
      storage.getItem('vazad:proj-main/doc/a'),
      storage.getItem('vazad:proj-main/doc/a.unreadable-77'),
      storage.getItem('vazad:proj-main.unreadable-77'),
    ]).toEqual(['{"html":"<p>from the backup</p>"}', '{"html":"<p>written after the backup</p>"}', '{broken']);
    expect([...storage.map.keys()].filter((k) => k.includes('unreadable'))).toHaveLength(2);
  });

  test('a whole project that storage cannot hold leaves the stored one as it was', async () => {
    const storage = new MemoryStorage();
    const store = new LocalProjectStore(() => storage);
    const old = blankProject('Old');
    await store.saveMeta(old.meta);
    await store.saveContent('a', '<p>old</p>');
    const before = new Map(storage.map);
    let room = 2;
    const setItem = storage.setItem.bind(storage);
    storage.setItem = (key, value) => {
      if (value.includes('new') && room-- <= 0) throw new DOMException('quota', 'QuotaExceededError');
      setItem(key, value);
    };
    const next = blankProject('new');
    const contents = { a: '<p>new</p>', b: '<p>new</p>', c: '<p>new</p>' };
    let committed = false;
    await expect(
      store.replaceAll({ meta: next.meta, contents, snaps: {} }, [], () => (committed = true)),
    ).rejects.toThrow(STORAGE_FULL);
    expect([storage.map, committed]).toEqual([before, false]);
    room = Infinity;
    await store.replaceAll({ meta: next.meta, contents, snaps: {} }, ['a-gone'], () => (committed = true));
    expect([storage.getItem('vazad:proj-main/doc/c'), committed]).toEqual(['{"html":"<p>new</p>"}', true]);
  });

  test('an unreadable text or snapshot list is copied aside at load and named; writes leave the copy alone', async () => {
    const storage = new MemoryStorage();
    storage.map.set('vazad:proj-main', '{"nodes":{"a":{"id":"a","type":"text"}},"top":["a"],"draftId":"a"}');
    storage.map.set('vazad:proj-main/doc/a', '{"html":5}');
    storage.map.set('vazad:proj-main/snap/a', '{"list":[{"at":1,"ti');
    const store = new LocalProjectStore(
      () => storage,
      () => 77,
    );
    const project = await store.loadProject();
    expect(project?.kept).toEqual([
      { record: 'text', id: 'a', keptAs: 'vazad:proj-main/doc/a.unreadable-77' },
      { record: 'snaps', id: 'a', keptAs: 'vazad:proj-main/snap/a.unreadable-77' },
    ]);
    await store.saveContent('a', '<p>new</p>');
    await store.deleteContent('a');
    expect([
      storage.getItem('vazad:proj-main/doc/a.unreadable-77'),
      storage.getItem('vazad:proj-main/snap/a.unreadable-77'),
    ]).toEqual(['{"html":5}', '{"list":[{"at":1,"ti']);
  });
});
