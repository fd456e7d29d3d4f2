// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { backupFileName, exportBackup, importBackup, NOT_A_BACKUP } from './backup';
import {
  addNode,
  duplicateNode,
  emptyTrash,
  moveNode,
  nudgeNode,
  restoreNode,
  selectNode,
  setDocumentHtml,
  setLabels,
  trashNode,
  updateNode,
  updateProject,
  updateTargets,
} from './operations';
import { metaForStorage } from './saving';
import { takeSnapshot } from './snapshots';
import { app } from './state.svelte';
import { installSmallTree, resetModel, useFakeDisk } from './testing';
import { nodeById, snapsOf, textOf } from './tree';
import { openDiskStore } from './stores/disk';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2025-03-10T12:00:00Z'));
  resetModel();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('backups', () => {
  test('export then import gives the same tree, texts, snapshots, labels, targets and selection', async () => {
    const t = installSmallTree();
    takeSnapshot(t.s1, 'kept');
    setLabels([{ id: 'l9', name: 'Mine', color: '#123456' }]);
    updateTargets({ draft: 1234, deadline: '2025-12-01' });
    selectNode(t.s2);
    const text = exportBackup();
    const before = JSON.parse(text);

    resetModel();
    const fs = await useFakeDisk();
    await importBackup(text);
    expect(JSON.parse(exportBackup())).toEqual(before);
    expect([app.selected, app.hasProject, app.welcomeOpen]).toEqual([t.s2, true, false]);
    expect(fs.files.get(`projects/main/snaps/${t.s1}.json`)).toContain('"title":"kept"');
    expect(fs.files.get(`projects/main/docs/${t.s1}.json`)).toBe('{"html":"<p>one two</p>"}');
  });

  test('is written with one-space indentation and keys in order', () => {
    installSmallTree();
    const text = exportBackup();
    expect(Object.keys(JSON.parse(text))).toEqual(['larkpage', 'meta', 'contents', 'snaps']);
    expect(text.startsWith('{\n "larkpage": 1,\n "meta": {\n  "version": 1,\n  "title": "Small",')).toBe(true);
    expect(JSON.parse(text).meta.ui).toEqual({ selected: app.selected });
  });

  test('a backup without contents gives empty documents; larkpage may be missing', async () => {
    const t = installSmallTree();
    const data = JSON.parse(exportBackup());
    delete data.contents;
    delete data.larkpage;
    await importBackup(JSON.stringify(data));
    expect([textOf(t.s1), nodeById(t.s1)!.words]).toEqual(['', 0]);
  });

  test('importing removes the files of nodes the backup lacks', async () => {
    const t = installSmallTree();
    const data = JSON.parse(exportBackup());
    delete data.meta.nodes[t.r1];
    delete data.contents[t.r1];
    const fs = await useFakeDisk();
    fs.files.set(`projects/main/docs/${t.r1}.json`, '{"html":"old"}');
    fs.files.set(`projects/main/snaps/${t.r1}.json`, '{"list":[]}');
    await importBackup(JSON.stringify(data));
    expect([...fs.files.keys()].some((p) => p.includes(t.r1))).toBe(false);
  });

  test('an earlier backup of the same project leaves no text or snapshot on disk that it lacks', async () => {
    const fs = await useFakeDisk();
    const t = installSmallTree();
    const earlier = exportBackup();
    setDocumentHtml(t.s3, '<p>written after the backup</p>');
    takeSnapshot(t.s1, 'taken after the backup');
    await vi.advanceTimersByTimeAsync(1000);
    await importBackup(earlier);
    expect([textOf(t.s3), snapsOf(t.s1)]).toEqual(['', []]);
    // What the next start reads is the backup's project too.
    const loaded = await (await openDiskStore(fs)).loadProject();
    expect([loaded!.contents[t.s3] ?? '', loaded!.snaps[t.s1] ?? []]).toEqual(['', []]);
  });

  test.each([
    ['{}', NOT_A_BACKUP],
    ['{"meta":{"nodes":{}}}', NOT_A_BACKUP],
    ['{"meta":{"draftId":"x"}}', NOT_A_BACKUP],
    ['[1]', NOT_A_BACKUP],
    ['{"meta": nope}', /JSON/],
  ])('%s fails and changes nothing', async (text, message) => {
    const t = installSmallTree();
    const fs = await useFakeDisk();
    const before = exportBackup();
    await expect(importBackup(text)).rejects.toThrow(message);
    expect(exportBackup()).toBe(before);
    expect(fs.calls).toEqual([]);
    expect(app.selected).toBe(t.s1);
  });

  test('hostile ids are data: nothing outside the folders, no prototype changes', async () => {
    const fs = await useFakeDisk();
    const node = (id: string, children: string[] = []) =>
      `"${id}":{"id":"${id}","type":"${children.length ? 'draft' : 'text'}","children":${JSON.stringify(children)}}`;
    const ids = ['__proto__', 'constructor', 'toString', '../project', 'hasOwnProperty'];
    const text = `{"meta":{"nodes":{${node('d', ids)},${ids.map((id) => node(id)).join(',')}},"top":["d"],"draftId":"d","trashId":"d"},
      "contents":{"__proto__":"<p>proto words</p>","../project":"<p>escape</p>"},"snaps":{"constructor":[{"at":1,"title":"","html":"x"}]}}`;
    await importBackup(text);
    expect(Object.prototype).not.toHaveProperty('id');
    expect(({} as Record<string, unknown>).type).toBeUndefined();
    expect(nodeById('__proto__')!.words).toBe(2);
    expect(nodeById('toString')!.id).toBe('toString');
    expect(textOf('toString')).toBe('');
    expect(app.selected).toBe('__proto__');
    const written = [...fs.files.keys()].sort();
    expect(written).toEqual([
      'projects/main/docs/%2E%2E%2Fproject.json',
      'projects/main/docs/__proto__.json',
      'projects/main/project.json',
      'projects/main/snaps/constructor.json',
    ]);
    // New entries under such ids work in the observed state as well.
    takeSnapshot('toString');
    expect(app.snaps['toString']).toHaveLength(1);
    const { setDocumentHtml } = await import('./operations');
    setDocumentHtml('hasOwnProperty', '<p>fine</p>');
    expect([textOf('hasOwnProperty'), Object.keys(app.contents)]).toEqual([
      '<p>fine</p>',
      ['__proto__', '../project', 'hasOwnProperty'],
    ]);
    expect(JSON.parse(exportBackup()).contents.hasOwnProperty).toBe('<p>fine</p>');
  });
});

describe('the written meta', () => {
  test('follows every operation (the plain node copies never go stale)', () => {
    const t = installSmallTree();
    const observed = () => {
      const meta = JSON.parse(JSON.stringify(app.meta));
      meta.ui = { selected: app.selected };
      return meta;
    };
    const steps: (() => void)[] = [
      () => updateNode(t.s1, { title: 'Renamed', keywords: ['k'] }),
      () => setDocumentHtml(t.s2, '<p>four more words here</p>'),
      () => addNode('text', { title: 'Added' }),
      () => moveNode(t.s3, t.ch1, 0),
      () => nudgeNode(t.s1, 'down'),
      () => nudgeNode(t.s1, 'out'),
      () => duplicateNode(t.ch1),
      () => trashNode(t.s2),
      () => trashNode(t.ch2),
      () => restoreNode(t.s2),
      () => setLabels([{ id: 'l1', name: 'Only', color: '#000000' }]),
      () => emptyTrash(),
      () => updateProject({ title: 'Retitled' }),
    ];
    expect(JSON.parse(exportBackup()).meta).toEqual(observed());
    for (const step of steps) {
      step();
      expect(JSON.parse(exportBackup()).meta).toEqual(observed());
      expect(metaForStorage()).toEqual(observed());
    }
  });

  test('imported texts and snapshot lists keep only well-formed entries', async () => {
    const t = installSmallTree();
    const data = JSON.parse(exportBackup());
    data.contents[t.s2] = 5;
    data.snaps = { [t.s1]: [{ at: 1, title: '', html: 'x' }, { at: 2 }], [t.s2]: 'no' };
    await importBackup(JSON.stringify(data));
    expect([textOf(t.s1), textOf(t.s2), Object.keys(app.snaps), app.snaps[t.s1]]).toEqual([
      '<p>one two</p>',
      '',
      [t.s1],
      [{ at: 1, title: '', html: 'x' }],
    ]);
  });
});

describe('backupFileName', () => {
  test.each([
    ['The Salt Road', 'The Salt Road backup.json'],
    ['Draft: A/B?', 'Draft AB backup.json'],
    ['A/B: draft', 'AB draft backup.json'],
    ['', 'Project backup.json'],
    ['a\\b*c"d<e>f|g', 'abcdefg backup.json'],
    ['  spaced  ', '  spaced   backup.json'],
  ])('%j → %j', (title, name) => {
    expect(backupFileName(title)).toBe(name);
  });
});
