import { beforeEach, describe, expect, test } from 'vitest';
import { DiskProjectStore, openDiskStore } from './disk';
import { FakeFs } from './fake-fs';
import { blankProject } from '../templates';
import { ChangedElsewhereError } from '../write-errors';

const META = 'projects/main/project.json';
const doc = (id: string) => `projects/main/docs/${id}.json`;
const snap = (id: string) => `projects/main/snaps/${id}.json`;

let fs: FakeFs;
let store: DiskProjectStore;

beforeEach(async () => {
  fs = new FakeFs();
  store = await openDiskStore(fs, () => 1234);
  fs.calls.length = 0;
});

function metaWith(ids: string[]): string {
  const nodes: Record<string, unknown> = {};
  for (const id of ids)
    Object.defineProperty(nodes, id, { value: { id, type: 'text', children: [] }, enumerable: true });
  return JSON.stringify({ nodes, top: ids, draftId: ids[0] });
}

describe('opening', () => {
  test('creates docs and snaps with their parents; a first load finds nothing', async () => {
    expect([...fs.dirs].sort()).toEqual(['projects', 'projects/main', 'projects/main/docs', 'projects/main/snaps']);
    expect(await store.loadProject()).toBeNull();
    expect([...fs.files.keys()]).toEqual([]);
  });

  test('fails when a folder cannot be made', async () => {
    const broken = new FakeFs();
    broken.fail = (c) => (c.op === 'mkdir' && c.path.endsWith('snaps') ? 'permission denied' : undefined);
    await expect(openDiskStore(broken)).rejects.toBe('permission denied');
  });
});

describe('writing', () => {
  test('writes compact UTF-8 JSON to .tmp and renames it over the file', async () => {
    await store.saveContent('a1', '<p>Café “quoted” — 東京</p>');
    expect(fs.files.get(doc('a1'))).toBe('{"html":"<p>Café “quoted” — 東京</p>"}');
    expect(fs.calls.filter((c) => c.op !== 'exists').map((c) => [c.op, c.path, c.to])).toEqual([
      ['write', doc('a1') + '.tmp', undefined],
      ['rename', doc('a1') + '.tmp', doc('a1')],
    ]);
    expect(fs.files.has(doc('a1') + '.tmp')).toBe(false);
  });

  test('writes to one path run one at a time in request order', async () => {
    let release!: () => void;
    fs.gate = new Promise((r) => (release = r));
    const first = store.saveContent('a1', 'one');
    const second = store.saveContent('a1', 'two');
    await Promise.resolve();
    // Only the first write has started while the gate holds.
    expect(fs.calls.map((c) => c.op)).toEqual(['write']);
    fs.gate = null;
    release();
    await Promise.all([first, second]);
    expect(fs.files.get(doc('a1'))).toBe('{"html":"two"}');
    // The second write first reads the file back: it must still hold the first one's text.
    expect(fs.calls.map((c) => c.op)).toEqual(['write', 'rename', 'read', 'write', 'rename']);
  });

  test('a failed write leaves the old file, fails only its caller and does not block the next', async () => {
    const project = blankProject('Old');
    await store.saveMeta(project.meta);
    const before = fs.files.get(META);
    let failures = 1;
    fs.fail = (c) => (c.op === 'rename' && c.to === META && failures-- > 0 ? 'disk full' : undefined);
    const failed = store.saveMeta({ ...project.meta, title: 'Lost' });
    const next = store.saveMeta({ ...project.meta, title: 'New' });
    await expect(failed).rejects.toBe('disk full');
    await expect(next).resolves.toBeUndefined();
    expect(before).toContain('"title":"Old"');
    expect(fs.files.get(META)).toContain('"title":"New"');
  });

  test.each([
    ['the meta', META + '.tmp', () => store.saveMeta(blankProject().meta)],
    ['a text', doc('a1') + '.tmp', () => store.saveContent('a1', '<p>x</p>')],
  ])('a write of %s cut off by a full disk leaves no .tmp behind', async (_, tmp, write) => {
    const full = 'failed to write bytes to file at path: x with error: No space left on device';
    fs.fail = (c) => (c.op === 'write' ? (fs.files.set(c.path, '{"ht'), full) : undefined);
    await expect(write()).rejects.toBe(full);
    expect(fs.files.has(tmp)).toBe(false);
  });

  test('writes to different paths do not wait for each other', async () => {
    let release!: () => void;
    fs.gate = new Promise((r) => (release = r));
    const a = store.saveContent('a1', 'x');
    const b = store.saveSnaps('b2', []);
    await Promise.resolve();
    expect(fs.calls.map((c) => c.path)).toEqual([doc('a1') + '.tmp', snap('b2') + '.tmp']);
    fs.gate = null;
    release();
    await Promise.all([a, b]);
    expect(fs.files.get(snap('b2'))).toBe('{"list":[]}');
  });

  test('deleteContent removes both records, and is no error when they never existed', async () => {
    await store.saveContent('a1', 'x');
    await store.saveSnaps('a1', [{ at: 1, title: '', html: 'x' }]);
    await store.deleteContent('a1');
    expect(fs.files.size).toBe(0);
    await expect(store.deleteContent('never')).resolves.toBeUndefined();
  });

  test('deleteContent fails when either removal fails', async () => {
    await store.saveSnaps('a1', []);
    fs.fail = (c) => (c.op === 'remove' ? 'busy' : undefined);
    await expect(store.deleteContent('a1')).rejects.toBe('busy');
  });
});

describe('loading', () => {
  test('reads the meta and every listed document and snapshot list', async () => {
    fs.files.set(META, metaWith(['a1', 'b2', 'c3', 'd4']));
    fs.files.set(doc('a1'), '{"html":"<p>A</p>"}');
    fs.files.set(doc('b2'), '{}');
    fs.files.set(doc('c3'), 'not json');
    fs.files.set(snap('a1'), '{"list":[{"at":1,"title":"","html":"old"}]}');
    fs.files.set(snap('b2'), '{"list":[]}');
    fs.files.set(doc('orphan'), '{"html":"never read"}');
    const project = await store.loadProject();
    expect(project?.contents).toEqual({ a1: '<p>A</p>', b2: '' });
    expect(project?.snaps).toEqual({ a1: [{ at: 1, title: '', html: 'old' }] });
    expect(fs.calls.some((c) => c.path === doc('orphan'))).toBe(false);
  });

  test.each([['null'], ['not json'], ['{"title":"no nodes"}'], ['[1,2]']])(
    'a meta holding %s gives no project',
    async (text) => {
      fs.files.set(META, text);
      expect(await store.loadProject()).toBeNull();
    },
  );

  test('a failing read counts as a missing file', async () => {
    fs.files.set(META, metaWith(['a1']));
    fs.files.set(doc('a1'), '{"html":"x"}');
    fs.fail = (c) => (c.op === 'read' && c.path === doc('a1') ? 'io error' : undefined);
    expect((await store.loadProject())?.contents).toEqual({});
  });

  test('hostile ids are data: no prototype changes, files stay inside their folders', async () => {
    const ids = ['__proto__', 'constructor', 'toString', '../project', 'a.b'];
    fs.files.set(META, metaWith(ids));
    for (const id of ids) {
      await store.saveContent(id, `<p>${id}</p>`);
    }
    const project = await store.loadProject();
    expect(Object.keys(project!.contents)).toEqual(ids);
    expect(Object.getPrototypeOf(project!.contents)).toBe(Object.prototype);
    expect(project!.contents['toString']).toBe('<p>toString</p>');
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect([...fs.files.keys()].filter((p) => p !== META).sort()).toEqual(
      [doc('%2E%2E%2Fproject'), doc('__proto__'), doc('a%2Eb'), doc('constructor'), doc('toString')].sort(),
    );
    expect(fs.files.get(META)).toBe(metaWith(ids));
  });
});

describe('an unreadable project.json', () => {
  test('is kept beside the new one before the first write over it', async () => {
    fs.files.set(META, '{"nodes": {"a1": trunc');
    expect(await store.loadProject()).toBeNull();
    await store.saveMeta(blankProject().meta);
    expect(fs.files.get(META + '.unreadable-1234')).toBe('{"nodes": {"a1": trunc');
    expect(JSON.parse(fs.files.get(META) as string).title).toBe('Untitled Project');
    // Later writes replace the file normally.
    await store.saveMeta(blankProject('Second').meta);
    expect([...fs.files.keys()].filter((p) => p.includes('unreadable'))).toHaveLength(1);
  });

  test('is not touched when the first write fails', async () => {
    fs.files.set(META, 'garbage');
    await store.loadProject();
    fs.fail = (c) => (c.op === 'write' ? 'disk full' : undefined);
    await expect(store.saveMeta(blankProject().meta)).rejects.toBe('disk full');
    expect(fs.files.get(META)).toBe('garbage');
    fs.fail = () => undefined;
    await store.saveMeta(blankProject().meta);
    expect(fs.files.get(META + '.unreadable-1234')).toBe('garbage');
  });

  test('a readable meta, or none at all, is simply replaced', async () => {
    await store.saveMeta(blankProject().meta);
    fs.files.set(META, metaWith(['a1']));
    const other = await openDiskStore(fs, () => 99);
    await other.loadProject();
    await other.saveMeta(blankProject().meta);
    expect([...fs.files.keys()].some((p) => p.includes('unreadable'))).toBe(false);
  });
});

describe('a text or snapshot file that cannot be read', () => {
  const kept = (path: string) => path + '.unreadable-1234';

  test.each([
    ['a text cut short', doc('a1'), '{"html":"<p>Alpha or'],
    ['a text in plain words', doc('a1'), 'Alpha or omega'],
    ['a text whose html is a number', doc('a1'), '{"html":5}'],
    ['a text whose html is null', doc('a1'), '{"html":null}'],
    ['a text that is a list', doc('a1'), '["<p>x</p>"]'],
    ['a snapshot list cut short', snap('a1'), '{"list":[{"at":1,"title":"","html":"<p>ol'],
    ['a snapshot list that is a string', snap('a1'), '{"list":"<p>x</p>"}'],
    ['a snapshot list with a broken entry', snap('a1'), '{"list":[{"at":1,"title":"","html":"kept"},{"at":2}]}'],
  ])('%s is moved aside at load, named, and never written over', async (_, path, text) => {
    fs.files.set(META, metaWith(['a1']));
    fs.files.set(path, text);
    const project = await store.loadProject();
    expect(project?.kept).toEqual([{ record: path === doc('a1') ? 'text' : 'snaps', id: 'a1', keptAs: kept(path) }]);
    expect([fs.files.get(kept(path)), fs.files.has(path)]).toEqual([text, false]);
    expect(project?.contents).toEqual({});
    // Well-formed snapshots of a damaged list still show.
    expect(project?.snaps).toEqual(text.includes('"kept"') ? { a1: [{ at: 1, title: '', html: 'kept' }] } : {});
    await store.saveContent('a1', '<p>new</p>');
    await store.saveSnaps('a1', []);
    await store.deleteContent('a1');
    expect(fs.files.get(kept(path))).toBe(text);
  });

  test('readable, empty and missing files are not kept aside', async () => {
    fs.files.set(META, metaWith(['a1', 'b2', 'c3']));
    fs.files.set(doc('a1'), '{}');
    fs.files.set(snap('a1'), '{"list":[]}');
    fs.files.set(doc('b2'), '{"html":"<p>B</p>","extra":1}');
    fs.files.set(snap('b2'), '{}');
    const project = await store.loadProject();
    expect([project?.kept, project?.contents, project?.snaps]).toEqual([undefined, { a1: '', b2: '<p>B</p>' }, {}]);
    expect([...fs.files.keys()].some((p) => p.includes('unreadable'))).toBe(false);
  });

  test('a file there that the host cannot read counts, and one that cannot be moved at load is moved before the first write', async () => {
    fs.files.set(META, metaWith(['a1']));
    fs.files.set(doc('a1'), '{"html":"<p>locked</p>"}');
    let locked = true;
    fs.fail = (c) =>
      locked && (c.op === 'read' || c.op === 'rename') && c.path === doc('a1') ? 'permission denied' : undefined;
    expect((await store.loadProject())?.kept).toEqual([{ record: 'text', id: 'a1', keptAs: kept(doc('a1')) }]);
    expect(fs.files.get(doc('a1'))).toBe('{"html":"<p>locked</p>"}');
    // While it cannot be moved, nothing is written over it either.
    await expect(store.saveContent('a1', '<p>typed</p>')).rejects.toBe('permission denied');
    expect(fs.files.get(doc('a1'))).toBe('{"html":"<p>locked</p>"}');
    locked = false;
    await store.saveContent('a1', '<p>typed</p>');
    expect([fs.files.get(kept(doc('a1'))), fs.files.get(doc('a1'))]).toEqual([
      '{"html":"<p>locked</p>"}',
      '{"html":"<p>typed</p>"}',
    ]);
  });
});

describe('replacing the project', () => {
  test('reports each record written and each moved in place, the meta last, and moves nothing before all are written', async () => {
    const project = blankProject();
    const contents = { a: '<p>a</p>', b: '<p>b</p>' };
    const seen: string[] = [];
    await store.replaceAll(
      { meta: project.meta, contents, snaps: { a: [] } },
      [],
      () => seen.push('commit'),
      (done, total) => seen.push(`${done}/${total}`),
    );
    // Two texts, one snapshot list and the meta: four writes, then four moves.
    expect(seen).toEqual(['1/8', '2/8', '3/8', '4/8', 'commit', '5/8', '6/8', '7/8', '8/8']);
    expect(JSON.parse(fs.files.get(doc('a'))!)).toEqual({ html: '<p>a</p>' });
    expect(fs.files.has(META)).toBe(true);
  });
});

describe('two windows on one folder', () => {
  test('a file that another window changed or removed since this one read it is not written over', async () => {
    fs.files.set(META, metaWith(['a1', 'b1', 'c1']));
    for (const id of ['a1', 'b1', 'c1']) fs.files.set(doc(id), `{"html":"${id}"}`);
    const other = await openDiskStore(fs);
    await Promise.all([store.loadProject(), other.loadProject()]);
    const theirs = { ...JSON.parse(metaWith(['a1', 'b1', 'c1', 'n1'])) };
    await other.saveMeta(theirs);
    await other.saveContent('a1', 'theirs');
    await other.deleteContent('b1');
    const files = new Map(fs.files);

    for (const write of [
      () => store.saveMeta(blankProject().meta),
      () => store.saveContent('a1', 'mine'),
      () => store.saveContent('b1', 'mine'),
    ]) {
      await expect(write()).rejects.toBeInstanceOf(ChangedElsewhereError);
    }
    // A refused text is kept beside its file, so that closing this window does not lose it.
    for (const id of ['a1', 'b1']) {
      expect(fs.files.get(doc(id) + '.conflict-1234')).toBe('{"html":"mine"}');
      fs.files.delete(doc(id) + '.conflict-1234');
    }
    expect(fs.files).toEqual(files);
    // A record the other window did not touch, and a new one, are written as usual.
    await store.saveContent('c1', 'mine');
    await store.saveContent('z9', 'new');
    expect([fs.files.get(doc('c1')), fs.files.get(doc('z9'))]).toEqual(['{"html":"mine"}', '{"html":"new"}']);
    // A window's own earlier writes are not taken for another's.
    await other.saveContent('a1', 'theirs again');
    await other.saveMeta(theirs);
    // Read again, the files are this window's to write.
    await store.loadProject();
    await expect(store.saveMeta(blankProject('Mine').meta)).resolves.toBeUndefined();
    await expect(other.saveMeta(theirs)).rejects.toBeInstanceOf(ChangedElsewhereError);
  });
});
