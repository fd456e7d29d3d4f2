// @vitest-environment happy-dom
// Damaged and hostile files, at start and in backups: nothing crashes or hangs, nothing is written
// outside the project folder, and nothing that was on disk is lost.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { exportBackup, importBackup, NOT_A_BACKUP } from './backup';
import { initProject, keepSample, NOT_REPLACED } from './lifecycle';
import { setDocumentHtml } from './operations';
import { ROOT } from './records';
import { saveAll } from './saving';
import { app } from './state.svelte';
import { openDiskStore } from './stores/disk';
import { FakeFs } from './stores/fake-fs';
import { installSmallTree, resetModel, smallTree, type SmallTree } from './testing';
import { flattenSubtree, textOf } from './tree';

const NOW = Date.parse('2025-03-10T12:00:00Z');
const META = 'projects/main/project.json';
const docFile = (id: string) => `projects/main/docs/${id}.json`;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  resetModel();
});

afterEach(() => {
  vi.useRealTimers();
});

async function start(fs: FakeFs): Promise<void> {
  const store = await openDiskStore(fs);
  fs.calls.length = 0;
  await initProject(async () => store);
}

/** The small tree on disk as a program would have written it, with the meta changed by damage. */
function diskWith(damage: (meta: Record<string, any>, t: SmallTree) => void): {
  fs: FakeFs;
  t: SmallTree;
  metaText: string;
} {
  const t = smallTree();
  const fs = new FakeFs();
  const meta = JSON.parse(JSON.stringify(t.project.meta));
  damage(meta, t);
  const metaText = JSON.stringify(meta);
  fs.files.set(META, metaText);
  for (const [id, html] of Object.entries(t.project.contents)) fs.files.set(docFile(id), JSON.stringify({ html }));
  return { fs, t, metaText };
}

/** Every node of the project in memory stands exactly once in the tree below the top level. */
function expectEveryNodePlacedOnce(): void {
  const placed = flattenSubtree(ROOT).map((row) => row.id);
  expect([...placed].sort()).toEqual(Object.keys(app.meta!.nodes).sort());
}

function expectOnlyInsideProjectFolder(fs: FakeFs): void {
  for (const c of fs.calls) for (const p of [c.path, c.to ?? c.path]) expect(p.startsWith('projects/main/')).toBe(true);
}

describe('a project.json that is not a project', () => {
  test.each([
    ['cut short', '{"version":1,"nodes":{"a1":{"id":"a1","ty'],
    ['not JSON', 'Chapter one: it was a dark night'],
    ['null', 'null'],
    ['nodes a list', '{"nodes":[{"id":"a1"}],"top":["a1"],"draftId":"a1"}'],
    ['nodes a string', '{"nodes":"a1","draftId":"a1"}'],
    ['no nodes', '{}'],
  ])('%s: the sample opens, nothing is written, and keeping a project keeps the file aside', async (_, text) => {
    const fs = new FakeFs();
    fs.files.set(META, text);
    await start(fs);
    expect([app.ready, app.hasProject, app.welcomeOpen, app.meta!.title]).toEqual([true, false, true, 'The Salt Road']);
    expect(fs.calls.filter((c) => c.op !== 'read' && c.op !== 'exists')).toEqual([]);
    // The writer is told, rather than meeting the sample as on a first start.
    expect(app.notice).toBe(
      'The project’s file projects/main/project.json could not be read, so the program started with the sample. Nothing is deleted: before another project is saved there, the old one is kept aside, its name followed by “.unreadable-” and the time.',
    );
    await keepSample();
    expect(fs.files.get(`${META}.unreadable-${NOW}`)).toBe(text);
    expectOnlyInsideProjectFolder(fs);
  });
});

test('a first start, with no project.json, says nothing of one', async () => {
  await start(new FakeFs());
  expect([app.welcomeOpen, app.notice]).toEqual([true, '']);
});

describe('a backup opened while project.json could not be read', () => {
  test('keeps aside the files it replaces, which may hold text written after the backup', async () => {
    const t = smallTree();
    const fs = new FakeFs();
    fs.files.set(META, 'Chapter one: it was a dark night');
    const newer = {
      doc: '{"html":"<p>written after the backup</p>"}',
      snaps: '{"list":[{"at":1,"title":"","html":"x"}]}',
    };
    fs.files.set(docFile(t.s1), newer.doc);
    fs.files.set(`projects/main/snaps/${t.s1}.json`, newer.snaps);
    await start(fs);
    const snaps = { [t.s1]: [{ at: 2, title: 'from the backup', html: '<p>one</p>' }] };
    await importBackup(JSON.stringify({ meta: t.project.meta, contents: t.project.contents, snaps }));
    expect(fs.files.get(docFile(t.s1))).toBe('{"html":"<p>one two</p>"}');
    expect([
      fs.files.get(`${docFile(t.s1)}.unreadable-${NOW}`),
      fs.files.get(`projects/main/snaps/${t.s1}.json.unreadable-${NOW}`),
    ]).toEqual([newer.doc, newer.snaps]);
  });
});

describe('a damaged project.json that still holds a project', () => {
  test.each([
    ['a nodes entry that is not an object', (m: any, t: SmallTree) => (m.nodes[t.s1] = 7)],
    ['children that are not a list', (m: any, t: SmallTree) => (m.nodes[t.ch1].children = `${t.s1},${t.s2}`)],
    ['children holding a number', (m: any, t: SmallTree) => m.nodes[t.ch1].children.push(5)],
    ['no top', (m: any) => delete m.top],
    ['a top without the Research root', (m: any, t: SmallTree) => (m.top = [t.draft, t.trash])],
    ['a loop back to an ancestor', (m: any, t: SmallTree) => m.nodes[t.s1].children.push(t.draft)],
    [
      'a loop that no list reaches',
      (m: any, t: SmallTree) => ((m.nodes[t.draft].children = [t.ch1]), (m.nodes[t.s3].children = [t.ch2])),
    ],
    ['a node in two lists', (m: any, t: SmallTree) => m.nodes[t.research].children.push(t.s2)],
    ['a node under another id', (m: any, t: SmallTree) => (m.nodes[t.s2].id = 'other')],
  ])('%s: every node is back in the tree, the file as read is kept, and the writer is told once', async (_, damage) => {
    const { fs, t, metaText } = diskWith(damage);
    await start(fs);
    expect(app.hasProject).toBe(true);
    expectEveryNodePlacedOnce();
    expect([textOf(t.s1), textOf(t.r1)]).toEqual(['<p>one two</p>', '<p>research words here</p>']);
    const keptAs = `${META}.unreadable-${NOW}`;
    expect(app.notice).toContain(keptAs);
    await vi.advanceTimersByTimeAsync(1000);
    expect(fs.files.get(keptAs)).toBe(metaText);
    // What is written now is the mended tree, and it loads again without complaint.
    resetModel();
    await start(fs);
    expectEveryNodePlacedOnce();
    expect(app.notice).toBe('');
    expectOnlyInsideProjectFolder(fs);
  });

  test.each([
    ['ids naming no node', (m: any, t: SmallTree) => m.nodes[t.ch1].children.push('ghost')],
    [
      'missing labels, statuses, targets and node fields',
      (m: any, t: SmallTree) => {
        delete m.labels;
        delete m.statuses;
        delete m.targets;
        delete m.nodes[t.s1].synopsis;
        delete m.nodes[t.s1].children;
      },
    ],
  ])('%s: loads as it is, with nothing kept aside and nothing said', async (_, damage) => {
    const { fs } = diskWith(damage);
    await start(fs);
    expectEveryNodePlacedOnce();
    expect(app.notice).toBe('');
    await vi.advanceTimersByTimeAsync(1000);
    expect([...fs.files.keys()].some((p) => p.includes('unreadable'))).toBe(false);
  });

  test('a node that no list reaches goes to the end of its root: the Trash for a trashed one, else the Manuscript', async () => {
    const { fs, t } = diskWith((m, t) => {
      m.nodes[t.ch1].children = [t.s1];
      m.nodes[t.s2].trashedFrom = t.ch1;
      m.nodes[t.draft].children = [t.ch1];
    });
    await start(fs);
    expect([app.meta!.nodes[t.trash].children, app.meta!.nodes[t.draft].children]).toEqual([[t.s2], [t.ch1, t.ch2]]);
  });
});

describe('an unreadable document at start', () => {
  test('is kept aside and named; typing into it leaves the kept bytes alone', async () => {
    const { fs, t } = diskWith(() => {});
    fs.files.set(docFile(t.s1), '{"html":"<p>Alpha or');
    await start(fs);
    const keptAs = `${docFile(t.s1)}.unreadable-${NOW}`;
    expect(app.notice).toBe(`The text of “S1” could not be read, so it opens empty; its file is kept as ${keptAs}.`);
    setDocumentHtml(t.s1, '<p>B</p>');
    await vi.advanceTimersByTimeAsync(1000);
    expect([fs.files.get(keptAs), fs.files.get(docFile(t.s1))]).toEqual([
      '{"html":"<p>Alpha or',
      '{"html":"<p>B</p>"}',
    ]);
  });

  test('a 5 MB document loads whole', async () => {
    const { fs, t } = diskWith(() => {});
    const html = '<p>' + 'word '.repeat(1_000_000) + '</p>';
    fs.files.set(docFile(t.s1), JSON.stringify({ html }));
    await start(fs);
    expect([textOf(t.s1).length, app.meta!.nodes[t.s1].words, app.notice]).toEqual([html.length, 1_000_000, '']);
  });
});

describe('opening a backup', () => {
  /** A project the writer has on disk, saved; the backup replaces it. */
  async function onDisk(): Promise<{ fs: FakeFs; t: SmallTree; files: Map<string, string> }> {
    const fs = new FakeFs();
    const store = await openDiskStore(fs);
    const { useStore } = await import('./stores/store');
    useStore(store);
    const t = installSmallTree();
    await saveAll();
    fs.calls.length = 0;
    return { fs, t, files: new Map(fs.files) };
  }

  const backup = (change: (data: any) => void = () => {}) => {
    const data = JSON.parse(exportBackup());
    change(data);
    return JSON.stringify(data);
  };

  test.each([
    ['cut short', () => '{"meta":{"nodes":{', /JSON/],
    ['not JSON', () => 'my novel', /JSON/],
    ['null', () => 'null', NOT_A_BACKUP],
    ['nodes a list', () => backup((d) => (d.meta.nodes = [])), NOT_A_BACKUP],
    ['nodes a string', () => backup((d) => (d.meta.nodes = 'x')), NOT_A_BACKUP],
  ])('%s: refused with its message; nothing changes in memory or on disk', async (_, text, message) => {
    const { fs, files } = await onDisk();
    const before = exportBackup();
    await expect(importBackup(text())).rejects.toThrow(message);
    expect([exportBackup(), fs.files]).toEqual([before, files]);
    expect(fs.calls.filter((c) => c.op !== 'read' && c.op !== 'exists')).toEqual([]);
  });

  test.each([
    ['children naming missing nodes', (d: any) => d.meta.nodes[d.meta.draftId].children.push('ghost', 'ghost2')],
    [
      'children forming a loop',
      (d: any) => d.meta.nodes[d.meta.nodes[d.meta.draftId].children[0]].children.push(d.meta.draftId),
    ],
    [
      'a 5 MB document',
      (d: any) => (d.contents[Object.keys(d.contents)[0]] = '<p>' + 'word '.repeat(1_000_000) + '</p>'),
    ],
    [
      'hostile ids',
      (d: any) => {
        const ids = [
          'a'.repeat(300),
          'é'.repeat(300),
          '../../outside',
          '__proto__',
          'constructor',
          '/etc/passwd',
          '',
          'ROOT',
        ];
        for (const id of ids) {
          Object.defineProperty(d.meta.nodes, id, {
            value: { id, type: 'text', title: id.slice(0, 9) },
            enumerable: true,
          });
          Object.defineProperty(d.contents, id, { value: `<p>${id.length} chars</p>`, enumerable: true });
          Object.defineProperty(d.snaps, id, { value: [{ at: 1, title: '', html: '<p>then</p>' }], enumerable: true });
        }
      },
    ],
  ])('%s: opens, every node has a place, and what is on disk loads back the same', async (_, change) => {
    const { fs } = await onDisk();
    await importBackup(backup(change));
    expectEveryNodePlacedOnce();
    expect(app.save.state).toBe('saved');
    const written = exportBackup();
    expectOnlyInsideProjectFolder(fs);
    resetModel();
    await start(fs);
    expect(exportBackup()).toBe(written);
  });

  test('writes every text and list first, the meta next, and removes the old files last', async () => {
    const { fs, t } = await onDisk();
    await importBackup(backup((d) => delete d.meta.nodes[t.r1]));
    const steps = fs.calls
      .filter((c) => c.op === 'rename' || c.op === 'remove')
      .map((c) => (c.op === 'remove' ? 'remove' : c.to === META ? 'meta' : 'file'));
    expect(steps.join(' ').replace(/(file )+/, 'files ')).toBe('files meta remove');
    expect(fs.files.has(docFile(t.r1))).toBe(false);
  });

  test.each([
    ['the first file', 0],
    ['a file half-way', 3],
    ['the meta', -1],
  ])('a write failing at %s leaves the project in memory and on disk as it was, and says so', async (_, failAt) => {
    const { fs, files } = await onDisk();
    const text = backup((d) => {
      for (const id of Object.keys(d.contents)) d.contents[id] = '<p>from the backup</p>';
      d.meta.title = 'From the backup';
    });
    const before = exportBackup();
    // The meta is staged last, after every text (the small tree has no snapshots).
    const metaAt = Object.keys(JSON.parse(text).contents).length;
    let writes = 0;
    fs.fail = (c) => {
      if (c.op !== 'write' || !c.path.includes('.replace-')) return undefined;
      const k = writes++;
      return k === (failAt === -1 ? metaAt : failAt)
        ? 'failed to write bytes to file at path: x with error: No space left on device'
        : undefined;
    };
    await expect(importBackup(text)).rejects.toThrow(NOT_REPLACED);
    expect([exportBackup(), app.save.state]).toEqual([before, 'saved']);
    expect(fs.files).toEqual(files);
  });

  test('a move failing once all is written keeps the new project in memory, to be written again, and says so', async () => {
    const { fs } = await onDisk();
    fs.fail = (c) =>
      c.op === 'rename' && c.path.includes('.replace-') && c.to === META ? 'failed to rename' : undefined;
    await expect(importBackup(backup((d) => (d.meta.title = 'From the backup')))).rejects.toThrow('Could not save.');
    expect([app.meta!.title, app.save]).toEqual(['From the backup', { state: 'error', error: 'Could not save.' }]);
  });
});
