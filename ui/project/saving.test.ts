// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { openDiskStore } from './stores/disk';
import { FakeFs } from './stores/fake-fs';
import { initProject, installLeaveGuard, installProject, keepSample, startNewProject } from './lifecycle';
import { exportBackup, importBackup } from './backup';
import {
  addNode,
  duplicateNode,
  emptyTrash,
  moveNode,
  nudgeNode,
  restoreNode,
  selectNode,
  setDocumentHtml,
  trashNode,
  updateNode,
} from './operations';
import { ROOT } from './records';
import { flushSaves, hasPendingWrites, metaForStorage, saveNow } from './saving';
import { deleteSnapshot, restoreSnapshot, takeSnapshot } from './snapshots';
import { app } from './state.svelte';
import { blankProject } from './templates';
import { installSmallTree, resetModel, smallTree, useFakeDisk, type SmallTree } from './testing';
import { nodeById } from './tree';

const META = 'projects/main/project.json';
const docFile = (id: string) => `projects/main/docs/${id}.json`;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2025-03-10T12:00:00Z'));
  resetModel();
});

afterEach(() => {
  vi.useRealTimers();
});

async function start(fs: FakeFs): Promise<void> {
  const store = await openDiskStore(fs);
  await initProject(async () => store);
}

describe('start-up', () => {
  test('a first start shows the sample with the start dialog and writes nothing', async () => {
    const fs = new FakeFs();
    await start(fs);
    expect([app.ready, app.hasProject, app.welcomeOpen, app.backend, app.meta!.title]).toEqual([
      true,
      false,
      true,
      'disk',
      'The Salt Road',
    ]);
    expect(nodeById(app.selected)!.title).toBe('Morning at the pans');
    const draft = app.meta!.draftId;
    setDocumentHtml(app.selected!, '<p>typed into the sample</p>');
    selectNode(draft);
    await vi.advanceTimersByTimeAsync(5000);
    expect(fs.calls.filter((c) => c.op === 'write' || c.op === 'rename')).toEqual([]);
  });

  test('a failed load shows its message and opens the sample', async () => {
    await initProject(async () => ({
      kind: 'local',
      loadProject: () => Promise.reject(new Error('denied')),
      projectUnreadable: false,
      saveMeta: async () => {},
      saveContent: async () => {},
      deleteContent: async () => {},
      saveSnaps: async () => {},
      replaceAll: async () => {},
    }));
    expect(app.save).toEqual({ state: 'error', error: 'Could not open your project. denied' });
    expect([app.hasProject, app.welcomeOpen, app.ready]).toEqual([false, true, true]);
  });

  test('keeping the edited sample writes it; after a restart the selection comes back', async () => {
    const fs = new FakeFs();
    await start(fs);
    const scene = app.selected!;
    setDocumentHtml(scene, '<p>Edited before keeping.</p>');
    takeSnapshot(scene);
    const notice = app.meta!.nodes[app.meta!.nodes[app.meta!.draftId].children[0]].children[1];
    selectNode(notice);
    await keepSample();
    expect(app.save.state).toBe('saved');
    expect(fs.files.get(docFile(scene))).toBe('{"html":"<p>Edited before keeping.</p>"}');
    expect(JSON.parse(fs.files.get(`projects/main/snaps/${scene}.json`)!).list).toHaveLength(1);
    expect(JSON.parse(fs.files.get(META)!).ui).toEqual({ selected: notice });

    resetModel();
    await start(fs);
    expect([app.hasProject, app.welcomeOpen, app.selected]).toEqual([true, false, notice]);
    expect(app.contents[scene]).toBe('<p>Edited before keeping.</p>');
  });

  test('a new project replaces the old one and removes its files', async () => {
    const fs = await useFakeDisk();
    const old = installSmallTree();
    app.view = 'cards';
    app.welcomeOpen = true;
    await startNewProject(blankProject('Fresh'));
    expect([app.view, app.welcomeOpen, app.hasProject, app.meta!.title]).toEqual(['write', false, true, 'Fresh']);
    const removed = fs.calls.filter((c) => c.op === 'exists' && c.path.includes(old.s1)).map((c) => c.path);
    expect(removed).toEqual([docFile(old.s1), `projects/main/snaps/${old.s1}.json`]);
    expect(JSON.parse(fs.files.get(META)!).title).toBe('Fresh');
  });
});

describe('installing', () => {
  test('completes the meta, recounts words and carries unknown fields and version through', () => {
    const t = smallTree();
    const meta = t.project.meta as unknown as Record<string, unknown>;
    delete meta.labels;
    delete meta.targets;
    meta.version = 7;
    meta.extra = { keep: [1, 2] };
    const s1 = t.project.meta.nodes[t.s1] as unknown as Record<string, unknown>;
    s1.words = 999;
    s1.custom = 'mine';
    delete s1.children;
    delete s1.keywords;
    installProject(t.project.meta, t.project.contents, {});
    const stored = metaForStorage() as unknown as Record<string, unknown>;
    expect([stored.version, stored.extra, stored.labels, stored.targets as object]).toEqual([
      7,
      { keep: [1, 2] },
      [],
      { draft: 80000, session: 1000, deadline: '' },
    ]);
    expect(nodeById(t.s1)).toMatchObject({ words: 2, custom: 'mine', children: [], keywords: [] });
    expect(app.meta!.session).toEqual({ date: '2025-03-10', start: 3 });
  });

  test('keeps a session of today and restarts one of another day', () => {
    const t = smallTree();
    t.project.meta.session = { date: '2025-03-10', start: 1 };
    installProject(t.project.meta, t.project.contents, {});
    expect(app.meta!.session).toEqual({ date: '2025-03-10', start: 1 });
    const u = smallTree();
    u.project.meta.session = { date: '2025-03-09', start: 1 };
    installProject(u.project.meta, u.project.contents, {});
    expect(app.meta!.session).toEqual({ date: '2025-03-10', start: 3 });
  });

  test.each([
    ['the stored selection', (t: ReturnType<typeof smallTree>) => ({ selected: t.s2 }), 's2'],
    ['the first document when the stored one is gone', () => ({ selected: 'gone' }), 's1'],
  ] as const)('selects %s', (_, ui, expected) => {
    const t = smallTree();
    t.project.meta.ui = ui(t);
    installProject(t.project.meta, t.project.contents, {});
    expect(app.selected).toBe(t[expected]);
  });
});

describe('delayed writes', () => {
  test('a text change writes the document after 900 ms and the meta after 700 ms, once per burst', async () => {
    const fs = await useFakeDisk();
    const t = installSmallTree();
    setDocumentHtml(t.s1, '<p>a</p>');
    await vi.advanceTimersByTimeAsync(300);
    setDocumentHtml(t.s1, '<p>a b</p>');
    expect([app.save.state, hasPendingWrites()]).toEqual(['saving', true]);
    await vi.advanceTimersByTimeAsync(699);
    expect(fs.writtenFiles()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(fs.writtenFiles()).toEqual([META]);
    await vi.advanceTimersByTimeAsync(200);
    expect(fs.writtenFiles()).toEqual([META, docFile(t.s1)]);
    expect(fs.files.get(docFile(t.s1))).toBe('{"html":"<p>a b</p>"}');
    expect([app.save.state, hasPendingWrites()]).toEqual(['saved', false]);
  });

  test('the meta write carries every change up to the moment it runs', async () => {
    const fs = await useFakeDisk();
    const t = installSmallTree();
    updateNode(t.s1, { title: 'First' });
    await vi.advanceTimersByTimeAsync(500);
    updateNode(t.s2, { synopsis: 'Later' });
    await vi.advanceTimersByTimeAsync(700);
    const meta = JSON.parse(fs.files.get(META)!);
    expect([meta.nodes[t.s1].title, meta.nodes[t.s2].synopsis]).toEqual(['First', 'Later']);
    expect(fs.writtenFiles()).toEqual([META]);
  });

  test('a failed write shows the error state until a later write succeeds with nothing pending', async () => {
    const fs = await useFakeDisk();
    const t = installSmallTree();
    fs.fail = (c) => (c.op === 'write' ? 'disk full' : undefined);
    updateNode(t.s1, { title: 'x' });
    await vi.advanceTimersByTimeAsync(700);
    expect(app.save).toEqual({ state: 'error', error: 'Could not save.' });
    fs.fail = () => undefined;
    updateNode(t.s1, { title: 'y' });
    expect(app.save.state).toBe('error');
    await vi.advanceTimersByTimeAsync(700);
    expect(app.save).toEqual({ state: 'saved', error: '' });
  });

  // A record whose write failed is not stored: another record's write succeeding must not say
  // "Saved", and closing the window must try it again rather than drop it.
  test.each([
    ['a text', (t: SmallTree) => setDocumentHtml(t.s1, '<p>kept words</p>'), docFile('S1')],
    ['the meta', (t: SmallTree) => updateNode(t.s1, { title: 'Kept title' }), META],
    ['a snapshot list', (t: SmallTree) => takeSnapshot(t.s1), 'projects/main/snaps/S1.json'],
  ])('%s whose write failed stays unsaved until written again', async (_, change, file) => {
    const fs = await useFakeDisk();
    const t = installSmallTree();
    const path = file.replace('S1', t.s1);
    fs.fail = (c) => (c.op === 'write' && c.path === path + '.tmp' ? 'disk full' : undefined);
    change(t);
    await vi.advanceTimersByTimeAsync(1000);
    expect(app.save.state).toBe('error');
    // Then another document is typed into and written.
    setDocumentHtml(t.s2, '<p>elsewhere</p>');
    await vi.advanceTimersByTimeAsync(1000);
    expect(fs.files.get(docFile(t.s2))).toBe('{"html":"<p>elsewhere</p>"}');
    expect([app.save.state, hasPendingWrites()]).toEqual(['error', true]);
    // The window closes once the disk has room again: the failed record is written then.
    fs.fail = () => undefined;
    const flushed = flushSaves();
    await vi.advanceTimersByTimeAsync(1);
    expect(await flushed).toBe(true);
    expect(fs.files.has(path)).toBe(true);
    expect([app.save.state, hasPendingWrites()]).toEqual(['saved', false]);
  });

  test('"Try again" writes a snapshot list whose write failed, with everything else', async () => {
    const fs = await useFakeDisk();
    const t = installSmallTree();
    const snaps = `projects/main/snaps/${t.s1}.json`;
    fs.fail = (c) => (c.op === 'write' && c.path === snaps + '.tmp' ? 'disk full' : undefined);
    takeSnapshot(t.s1);
    await vi.advanceTimersByTimeAsync(0);
    fs.fail = () => undefined;
    await saveNow();
    expect(JSON.parse(fs.files.get(snaps)!).list).toHaveLength(1);
    expect([app.save.state, app.toast]).toEqual(['saved', 'Saved on this computer']);
  });

  test('"Save now" writes everything and says where; the sample says why it is not saved', async () => {
    const fs = await useFakeDisk();
    const t = installSmallTree();
    setDocumentHtml(t.s2, '<p>now</p>');
    await saveNow();
    expect(vi.getTimerCount()).toBe(1); // only the message's
    expect(app.toast).toBe('Saved on this computer');
    expect(fs.files.get(docFile(t.s2))).toBe('{"html":"<p>now</p>"}');
    app.hasProject = false;
    await saveNow();
    expect(app.toast).toBe('This is the sample. Choose “Keep this project” to start saving.');
    await vi.advanceTimersByTimeAsync(2600);
    expect(app.toast).toBe('');
  });

  test.each([
    [
      'failed to write bytes to file at path: /d/projects/main/docs/a.json.tmp with error: No space left on device',
      'Could not save: the disk is full. Free some space, then choose “Try again”.',
    ],
    [
      'failed to open file at path: /d/projects/main/project.json.tmp with error: No space left on device',
      'Could not save: the disk is full. Free some space, then choose “Try again”.',
    ],
    [
      'failed to rename old path: a to new path: b with error: Disk quota exceeded',
      'Could not save: the disk is full. Free some space, then choose “Try again”.',
    ],
    ['failed to write bytes to file at path: /d/x.tmp with error: Permission denied', 'Could not save.'],
  ])('a write failing with "%s" shows "%s"', async (hostText, shown) => {
    const fs = await useFakeDisk();
    const t = installSmallTree();
    fs.fail = (c) => (c.op === 'write' || c.op === 'rename' ? hostText : undefined);
    updateNode(t.s1, { title: 'x' });
    await vi.advanceTimersByTimeAsync(700);
    expect(app.save).toEqual({ state: 'error', error: shown });
  });

  test('a failed full save stops at the first failure', async () => {
    const fs = await useFakeDisk();
    installSmallTree();
    fs.fail = (c) => (c.op === 'write' && c.path === META + '.tmp' ? new Error('no space left') : undefined);
    await saveNow();
    expect(app.save).toEqual({ state: 'error', error: 'no space left' });
    expect(fs.calls.some((c) => c.path.includes('/docs/'))).toBe(false);
    expect(app.toast).toBe('');
  });
});

describe('flushing before the window closes', () => {
  /** Flushes, letting only a millisecond pass on the clock: far less than any delay of a write. */
  async function flushWithin(ms = 1): Promise<{ done: boolean; result: Promise<boolean> }> {
    const state = { done: false, result: flushSaves() };
    void state.result.then(() => (state.done = true));
    await vi.advanceTimersByTimeAsync(ms);
    return state;
  }

  test('runs every waiting write now and answers once the store has written it, in-flight writes included', async () => {
    const fs = await useFakeDisk();
    const t = installSmallTree();
    expect(await (await flushWithin()).result).toBe(true);
    expect(fs.calls).toEqual([]);

    let open = () => {};
    const hold = () => (fs.gate = new Promise((r) => (open = r)));
    const release = async () => {
      fs.gate = null;
      open();
      await vi.advanceTimersByTimeAsync(1);
    };
    // A snapshot list is written at once, under no save key: the flush still waits for it.
    hold();
    takeSnapshot(t.s2);
    let flush = await flushWithin();
    expect(flush.done).toBe(false);
    await release();
    expect([flush.done, await flush.result]).toEqual([true, true]);
    expect(JSON.parse(fs.files.get(`projects/main/snaps/${t.s2}.json`)!).list).toHaveLength(1);

    hold();
    setDocumentHtml(t.s1, '<p>last words</p>');
    updateNode(t.s2, { title: 'Renamed' });
    flush = await flushWithin();
    expect(flush.done).toBe(false);
    await release();
    expect([flush.done, await flush.result]).toEqual([true, true]);
    expect(fs.files.get(docFile(t.s1))).toBe('{"html":"<p>last words</p>"}');
    expect(JSON.parse(fs.files.get(META)!).nodes[t.s2].title).toBe('Renamed');
    expect([app.save.state, hasPendingWrites()]).toEqual(['saved', false]);
    // The delayed writes were run, not left to fire again later.
    await vi.advanceTimersByTimeAsync(5000);
    expect(fs.writtenFiles().filter((f) => f === META)).toHaveLength(1);
  });

  test('a failed write ends the flush with false', async () => {
    const fs = await useFakeDisk();
    const t = installSmallTree();
    fs.fail = (c) => (c.op === 'write' && c.path.includes('/docs/') ? 'disk full' : undefined);
    setDocumentHtml(t.s1, '<p>lost?</p>');
    const flush = await flushWithin();
    expect(await flush.result).toBe(false);
    expect(JSON.parse(fs.files.get(META)!).nodes[t.s1].words).toBe(1);
  });
});

describe('the leave guard', () => {
  test('holds back leaving only while writes are pending', () => {
    const t = installSmallTree();
    const target = new EventTarget();
    const remove = installLeaveGuard(target);
    const leave = () => {
      const event = new Event('beforeunload', { cancelable: true });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(leave()).toBe(false);
    updateNode(t.s1, { title: 'x' });
    expect(leave()).toBe(true);
    remove();
    expect(leave()).toBe(false);
  });
});

describe('closing after any run of changes', () => {
  // Random runs of the operations, with writes failing for a while now and then: once the disk
  // takes writes again, the flush on closing leaves on disk exactly the project in memory.
  test.each(Array.from({ length: 24 }, (_, k) => k + 1))('run %i', async (run) => {
    let seed = run * 7919;
    const rnd = (n: number) => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return Math.floor((seed / 0x7fffffff) * n);
    };
    const fs = await useFakeDisk();
    installSmallTree();
    await saveNow();
    let failing = false;
    fs.fail = (c) => (failing && c.op === 'write' && rnd(3) === 0 ? 'No space left on device' : undefined);
    const pick = () => {
      const ids = Object.keys(app.meta!.nodes);
      return ids[rnd(ids.length)];
    };
    const steps: ((id: string) => unknown)[] = [
      (id) => (selectNode(id), addNode(rnd(2) ? 'text' : 'folder')),
      (id) => setDocumentHtml(id, `<p>w${rnd(1000)} x</p>`),
      (id) => moveNode(id, rnd(3) ? pick() : ROOT, rnd(4)),
      (id) => trashNode(id),
      (id) => restoreNode(id),
      () => rnd(4) === 0 && emptyTrash(),
      (id) => duplicateNode(id),
      (id) => takeSnapshot(id),
      (id) => deleteSnapshot(id, rnd(2)),
      (id) => restoreSnapshot(id, rnd(2)),
      (id) => updateNode(id, { title: `t${rnd(100)}` }),
      (id) => nudgeNode(id, (['up', 'down', 'in', 'out'] as const)[rnd(4)]),
      () => (failing = !failing),
      () => rnd(3) === 0 && saveNow(),
      () => rnd(5) === 0 && importBackup(exportBackup()).catch(() => undefined),
    ];
    for (let step = 0; step < 120; step++) {
      await steps[rnd(steps.length)](pick());
      await vi.advanceTimersByTimeAsync(rnd(1200));
    }
    failing = false;
    const flushed = flushSaves();
    await vi.advanceTimersByTimeAsync(10);
    expect(await flushed).toBe(true);
    const loaded = (await (await openDiskStore(fs)).loadProject())!;
    const { ui: _ui, ...meta } = metaForStorage();
    expect({ ...loaded.meta, ui: undefined }).toEqual({ ...meta, ui: undefined });
    const ids = Object.keys(meta.nodes);
    expect(ids.map((id) => [loaded.contents[id] ?? '', loaded.snaps[id] ?? []])).toEqual(
      ids.map((id) => [app.contents[id] ?? '', app.snaps[id] ?? []]),
    );
  });
});
