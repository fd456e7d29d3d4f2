// @vitest-environment happy-dom
import { beforeEach, expect, test } from 'vitest';
import { setDocumentHtml, updateNode } from './operations';
import { deleteSnapshot, takeSnapshot } from './snapshots';
import { app } from './state.svelte';
import { installSmallTree, resetModel } from './testing';
import { snapsOf, textOf } from './tree';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(resetModel);

test('views see changes field by field, nested records included', async () => {
  const t = installSmallTree();
  const seen: string[] = [];
  const stop = $effect.root(() => {
    $effect(() => {
      seen.push(`title ${app.meta?.nodes[t.s1].title}`);
    });
    $effect(() => {
      seen.push(`words ${app.meta?.nodes[t.s2].words}`);
    });
  });
  await settle();
  updateNode(t.s1, { title: 'Renamed' });
  await settle();
  setDocumentHtml(t.s2, '<p>a b c d</p>');
  await settle();
  stop();
  expect(seen).toEqual(['title S1', 'words 1', 'title Renamed', 'words 4']);
});

test('views reading a text or a snapshot list see each change (the maps are replaced, not changed in place)', async () => {
  const t = installSmallTree();
  const seen: string[] = [];
  const stop = $effect.root(() => {
    $effect(() => {
      seen.push(`text ${textOf(t.s1)}`);
    });
    $effect(() => {
      seen.push(`snaps ${snapsOf(t.s1).length}`);
    });
  });
  await settle();
  setDocumentHtml(t.s1, '<p>new</p>');
  await settle();
  takeSnapshot(t.s1);
  await settle();
  deleteSnapshot(t.s1, 0);
  await settle();
  stop();
  expect(seen).toEqual(['text <p>one two</p>', 'snaps 0', 'text <p>new</p>', 'snaps 1', 'snaps 0']);
});
