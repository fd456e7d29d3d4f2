// @vitest-environment happy-dom
// (a DOM environment, so the state is compiled as in the browser: Svelte's deep proxies)
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { importBackup } from './backup';
import { cloneJson } from './dict';
import { startNewProject } from './lifecycle';
import { plainMeta } from './node-copies';
import {
  addNode,
  duplicateNode,
  emptyTrash,
  moveNode,
  nudgeNode,
  resetSession,
  restoreNode,
  selectNode,
  setDocumentHtml,
  setLabels,
  trashNode,
  updateCompile,
  updateNode,
  updateProject,
  updateTargets,
} from './operations';
import { docPath } from './paths';
import { saveAll, hasPendingWrites } from './saving';
import { deleteSnapshot, restoreSnapshot, takeSnapshot } from './snapshots';
import { app } from './state.svelte';
import { openDiskStore } from './stores/disk';
import type { FakeFs } from './stores/fake-fs';
import { blankProject } from './templates';
import { installSmallTree, resetModel, useFakeDisk, type SmallTree } from './testing';

let t: SmallTree;
let fs: FakeFs;

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2025-03-10T12:00:00Z'));
  resetModel();
  fs = await useFakeDisk();
  t = installSmallTree();
});

afterEach(() => {
  vi.useRealTimers();
});

/** The project in memory read straight through the state, as the files should hold it. */
function memory() {
  const meta = cloneJson({ ...app.meta!, ui: { selected: app.selected } });
  const ids = Object.keys(meta.nodes);
  const contents = Object.fromEntries(ids.map((id) => [id, app.contents[id] ?? '']));
  const snaps = Object.fromEntries(
    ids.filter((id) => (app.snaps[id] ?? []).length > 0).map((id) => [id, app.snaps[id]]),
  );
  return { meta, contents, snaps };
}

/** The project as the files hold it. */
async function onDisk() {
  const project = (await (await openDiskStore(fs)).loadProject())!;
  const ids = Object.keys(project.meta.nodes);
  const contents = Object.fromEntries(ids.map((id) => [id, project.contents[id] ?? '']));
  return { meta: project.meta, contents, snaps: project.snaps };
}

interface Case {
  name: string;
  /** Brings the project to where the change applies; its writes land before the change. */
  before?: () => void | Promise<void>;
  change: () => void | Promise<void>;
  /** False for a change that must change nothing and write nothing. */
  changes: boolean;
}

const cases: Case[] = [
  { name: 'selectNode', change: () => selectNode(t.s2), changes: true },
  { name: 'selectNode of the selected node', change: () => selectNode(app.selected!), changes: false },
  { name: 'selectNode of a missing node', change: () => selectNode('missing'), changes: false },
  { name: 'updateNode', change: () => updateNode(t.s1, { title: 'New', keywords: ['k'] }), changes: true },
  {
    name: 'updateNode with fields as they are',
    change: () => updateNode(t.s1, { title: 'S1', keywords: [] }),
    changes: false,
  },
  { name: 'updateNode of a missing node', change: () => updateNode('missing', { title: 'x' }), changes: false },
  { name: 'setDocumentHtml', change: () => setDocumentHtml(t.s1, '<p>four new words here</p>'), changes: true },
  { name: 'setDocumentHtml with the same text', change: () => setDocumentHtml(t.s1, '<p>one two</p>'), changes: false },
  { name: 'addNode (document)', change: () => void addNode('text'), changes: true },
  { name: 'addNode (folder)', change: () => void addNode('folder', { rename: false }), changes: true },
  { name: 'moveNode', change: () => void moveNode(t.s1, t.ch2, 0), changes: true },
  { name: 'moveNode into its own child', change: () => void moveNode(t.ch1, t.s1, 0), changes: false },
  { name: 'nudgeNode up', change: () => nudgeNode(t.s2, 'up'), changes: true },
  { name: 'nudgeNode up from the top', change: () => nudgeNode(t.s1, 'up'), changes: false },
  { name: 'nudgeNode in', change: () => nudgeNode(t.ch2, 'in'), changes: true },
  { name: 'nudgeNode out', change: () => nudgeNode(t.s3, 'out'), changes: true },
  { name: 'trashNode', change: () => trashNode(t.ch1), changes: true },
  { name: 'restoreNode', before: () => trashNode(t.s1), change: () => restoreNode(t.s1), changes: true },
  { name: 'emptyTrash', before: () => trashNode(t.ch1), change: () => emptyTrash(), changes: true },
  { name: 'emptyTrash of an empty Trash', change: () => emptyTrash(), changes: false },
  { name: 'duplicateNode', change: () => duplicateNode(t.ch1), changes: true },
  { name: 'updateProject', change: () => updateProject({ title: 'Retitled', author: 'Someone' }), changes: true },
  {
    name: 'updateProject with fields as they are',
    change: () => updateProject({ title: 'Small', author: 'Me' }),
    changes: false,
  },
  { name: 'updateTargets', change: () => updateTargets({ draft: 50000, deadline: '2025-12-01' }), changes: true },
  {
    name: 'updateTargets to a negative target when there is none',
    before: () => updateTargets({ session: 0 }),
    change: () => updateTargets({ session: -5 }),
    changes: false,
  },
  { name: 'updateCompile', change: () => updateCompile({ format: 'markdown', titlePage: false }), changes: true },
  {
    name: 'updateCompile with settings as they are',
    change: () => updateCompile({ ...app.meta!.compile }),
    changes: false,
  },
  {
    name: 'setLabels dropping a label in use',
    change: () => setLabels(app.meta!.labels.filter((l) => l.id !== 'l3')),
    changes: true,
  },
  { name: 'setLabels with an equal list', change: () => setLabels(cloneJson(app.meta!.labels)), changes: false },
  {
    name: 'resetSession',
    before: () => setDocumentHtml(t.s3, '<p>more</p>'),
    change: () => resetSession(),
    changes: true,
  },
  { name: 'takeSnapshot', change: () => takeSnapshot(t.s1, 'Mine'), changes: true },
  { name: 'restoreSnapshot', before: () => takeSnapshot(t.s1), change: () => restoreSnapshot(t.s1, 0), changes: true },
  { name: 'deleteSnapshot', before: () => takeSnapshot(t.s1), change: () => deleteSnapshot(t.s1, 0), changes: true },
  { name: 'startNewProject', change: () => startNewProject(blankProject('Fresh', 'Me')), changes: true },
  {
    name: 'importBackup',
    change: () => {
      const backup = blankProject('From backup', 'Me');
      return importBackup(JSON.stringify({ larkpage: 1, ...backup, snaps: {} }));
    },
    changes: true,
  },
];

describe('every change keeps the plain copies and the files in step with memory', () => {
  test.each(cases)('$name', async ({ before, change, changes }) => {
    await before?.();
    await saveAll();
    await vi.runAllTimersAsync();
    const was = memory();
    expect(await onDisk()).toEqual(was);
    fs.calls.length = 0;

    await change();
    // A stale plain copy would show here, and in what is written below.
    expect(cloneJson(plainMeta(app.meta!))).toEqual(cloneJson(app.meta));
    if (!changes) {
      expect(hasPendingWrites()).toBe(false);
      expect(memory()).toEqual(was);
    }
    await vi.runAllTimersAsync();
    const writes = fs.calls.filter((c) => c.op !== 'read' && c.op !== 'exists');
    expect(await onDisk()).toEqual(memory());
    // Files of removed nodes are removed with them.
    const docs = [...fs.files.keys()].filter((p) => p.includes('/docs/'));
    expect(docs.every((p) => Object.keys(app.meta!.nodes).some((id) => docPath(id) === p))).toBe(true);
    if (!changes) expect(writes).toEqual([]);
    else expect(memory()).not.toEqual(was);
  });
});
