import { describe, expect, test } from 'vitest';
import { generateProject } from '../project/generate';
import { ROOT, type BinderNode, type NodeId, type ProjectMeta } from '../project/records';
import { flattenIn, nodeBeforeIn, nodeIn } from '../project/tree';
import { groupRuns, RUN_LENGTH, startsRun } from './runs';

/** A generated project made deeper: a scene with 30 scenes inside, and a chapter inside another. */
function nestedMeta(): ProjectMeta {
  const { meta } = generateProject(4, {
    documents: 400,
    folders: 4,
    words: 4000,
    snapshotDocuments: 0,
    snapshotsEach: 0,
  });
  const [first, second] = meta.nodes[meta.draftId].children.map((id) => meta.nodes[id]);
  const parent = meta.nodes[first.children[5]];
  parent.children.push(...first.children.splice(10, 30));
  meta.nodes[meta.draftId].children.splice(1, 1);
  first.children.push(second.id);
  return meta;
}

/** The run key of every entry of the page of `id` (ROOT: the whole project in pre-order). */
function keysOn(meta: ProjectMeta, id: NodeId | typeof ROOT): Map<NodeId, string> {
  const self = id === ROOT ? undefined : nodeIn(meta, id);
  const below = flattenIn(meta, id).map((row) => row.node);
  const entries: BinderNode[] = self?.type === 'text' ? [self, ...below] : below;
  const keys = new Map<NodeId, string>();
  const runs = groupRuns(
    entries,
    (n) => n,
    (at) => nodeBeforeIn(meta, at),
  );
  expect(runs.flatMap((r) => r.entries)).toEqual(entries);
  for (const run of runs) for (const node of run.entries) keys.set(node.id, run.key);
  return keys;
}

describe('runs of the continuous page', () => {
  const meta = nestedMeta();

  test('every page puts an entry in the run it has on the whole project, under the same key', () => {
    const whole = keysOn(meta, ROOT);
    const pages = Object.values(meta.nodes).filter((n) => n.children.length > 0);
    expect(pages.some((n) => n.type === 'text')).toBe(true);
    for (const page of pages) {
      for (const [id, key] of keysOn(meta, page.id))
        expect([page.title, id, key]).toEqual([page.title, id, whole.get(id)]);
    }
  });

  test('a folder of hundreds of scenes is cut into runs of a few dozen at most, none starting at a folder', () => {
    const chapter = meta.nodes[meta.draftId].children[0];
    const entries = flattenIn(meta, chapter).map((row) => row.node);
    const runs = groupRuns(
      entries,
      (n) => n,
      (at) => nodeBeforeIn(meta, at),
    );
    expect(runs.length).toBeGreaterThan(entries.length / (4 * RUN_LENGTH));
    expect(Math.max(...runs.map((r) => r.entries.length))).toBeLessThan(8 * RUN_LENGTH);
    for (const run of runs.slice(1)) expect(startsRun(run.entries[0])).toBe(true);
    expect(Object.values(meta.nodes).filter((n) => n.type !== 'text' && startsRun(n))).toEqual([]);
  });

  test.each([
    ['an empty page', [], []],
    ['no run start at all: one run', ['a', 'b'], [['a', 'b']]],
  ])('%s', (_, ids, expected) => {
    // Ids from a tiny tree whose hashes start no run: checked, so the case shows what it says.
    const nodes = ids.map((id) => ({ id, type: 'text' }) as BinderNode);
    for (const n of nodes) expect(startsRun(n)).toBe(false);
    const runs = groupRuns(
      nodes,
      (n) => n,
      () => null,
    );
    expect(runs.map((r) => r.entries.map((n) => n.id))).toEqual(expected);
  });

  test('a cycle in a damaged tree ends the walk back to a run start', () => {
    const loop = { id: 'a', type: 'text' } as BinderNode;
    expect(startsRun(loop)).toBe(false);
    expect(
      groupRuns(
        [loop],
        (n) => n,
        () => loop,
      ),
    ).toEqual([{ key: '', entries: [loop] }]);
  });
});
