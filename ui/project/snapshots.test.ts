// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { emptyTrash, trashNode } from './operations';
import { flushSaves } from './saving';
import { deleteSnapshot, restoreSnapshot, takeSnapshot } from './snapshots';
import { app } from './state.svelte';
import { installSmallTree, resetModel, useFakeDisk, type SmallTree } from './testing';
import { nodeById, snapsOf, textOf } from './tree';

let t: SmallTree;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
  resetModel();
  t = installSmallTree();
});

afterEach(() => {
  vi.useRealTimers();
});

const entry = (html: string, at: number) => ({ at, title: '', html });

describe('snapshots', () => {
  test('of an empty document holds an empty text', () => {
    takeSnapshot(t.s3, 'Mine');
    expect(snapsOf(t.s3)).toEqual([{ at: 1_000_000, title: 'Mine', html: '' }]);
    expect(app.toast).toBe('Snapshot taken');
  });

  test('restoring the oldest of five leaves six and the oldest text in the document', () => {
    app.snaps[t.s1] = [5, 4, 3, 2, 1].map((n) => entry(`<p>v${n}</p>`, n));
    restoreSnapshot(t.s1, 4);
    expect(snapsOf(t.s1).map((s) => [s.title, s.html])).toEqual([
      ['Before restoring', '<p>one two</p>'],
      ...[5, 4, 3, 2, 1].map((n) => ['', `<p>v${n}</p>`]),
    ]);
    expect([textOf(t.s1), nodeById(t.s1)!.words]).toEqual(['<p>v1</p>', 1]);
    expect(app.toast).toBe('Snapshot restored. The previous text was saved as a snapshot.');
    restoreSnapshot(t.s1, 6);
    expect(snapsOf(t.s1)).toHaveLength(6);
  });

  test('the list is held to 180000 UTF-16 units of JSON; a single large one stays alone', () => {
    const big = 'x'.repeat(70000);
    app.snaps[t.s1] = [entry(big + 'new', 2), entry(big + 'old', 1)];
    app.contents[t.s1] = big;
    takeSnapshot(t.s1);
    expect(snapsOf(t.s1).map((s) => s.html.slice(70000))).toEqual(['', 'new']);
    // Astral characters count two units each: two lists of 45000 of them do not fit together.
    app.contents[t.s2] = '😀'.repeat(45000);
    takeSnapshot(t.s2);
    app.contents[t.s2] = '😀'.repeat(44990);
    takeSnapshot(t.s2);
    expect(snapsOf(t.s2).map((s) => s.html.length)).toEqual([89980]);
    app.contents[t.s3] = 'z'.repeat(200000);
    takeSnapshot(t.s3);
    expect(snapsOf(t.s3)).toHaveLength(1);
  });

  test('are written as copies, and deleting the only one writes an empty list', async () => {
    const fs = await useFakeDisk();
    takeSnapshot(t.s1);
    deleteSnapshot(t.s1, 0);
    deleteSnapshot(t.s1, 3);
    await vi.advanceTimersByTimeAsync(0);
    expect(fs.files.get(`projects/main/snaps/${t.s1}.json`)).toBe('{"list":[]}');
  });

  test('a failed write shows the error state and memory keeps the list', async () => {
    const fs = await useFakeDisk();
    fs.fail = (c) => (c.op === 'rename' ? 'denied' : undefined);
    takeSnapshot(t.s1);
    await vi.advanceTimersByTimeAsync(0);
    expect([app.save.state, snapsOf(t.s1).length]).toEqual(['error', 1]);
  });

  test('a list whose write failed is not written again once its document is deleted for good', async () => {
    const fs = await useFakeDisk();
    fs.fail = (c) => (c.op === 'rename' ? 'denied' : undefined);
    takeSnapshot(t.s1);
    await vi.advanceTimersByTimeAsync(0);
    fs.fail = () => undefined;
    trashNode(t.s1);
    emptyTrash();
    const flushed = flushSaves();
    await vi.advanceTimersByTimeAsync(10);
    expect([await flushed, app.save.state]).toEqual([true, 'saved']);
    expect(fs.files.has(`projects/main/snaps/${t.s1}.json`)).toBe(false);
  });

  test('of the sample are kept in memory and not written', async () => {
    const fs = await useFakeDisk();
    app.hasProject = false;
    takeSnapshot(t.s1);
    await vi.advanceTimersByTimeAsync(0);
    expect([snapsOf(t.s1).length, fs.calls.length]).toEqual([1, 0]);
  });
});
