// @vitest-environment happy-dom
import { beforeEach, expect, test } from 'vitest';
import { moveNode, nudgeNode, setDocumentHtml, trashNode, updateNode } from './operations';
import { deleteSnapshot, takeSnapshot } from './snapshots';
import { app } from './state.svelte';
import { installSmallTree, resetModel } from './testing';
import { metaForStorage } from './saving';
import { draftWords, isInTrash, parentOf, snapsOf, textOf } from './tree';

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

test('views asking where a node stands follow each move, however many questions came before', async () => {
  const t = installSmallTree();
  const seen: string[] = [];
  const stop = $effect.root(() => {
    $effect(() => {
      const now = `${parentOf(t.s2) === t.ch1 ? 'ch1' : parentOf(t.s2) === t.ch2 ? 'ch2' : '?'} trash=${isInTrash(t.s2)}`;
      if (seen.at(-1) !== now) seen.push(now);
    });
  });
  await settle();
  nudgeNode(t.s2, 'up');
  await settle();
  moveNode(t.s2, t.ch2, 0);
  await settle();
  // A grandparent's move reaches the view too: the chapter goes to the Trash with s2 in it.
  trashNode(t.ch2);
  await settle();
  stop();
  expect(seen).toEqual(['ch1 trash=false', 'ch2 trash=false', 'ch2 trash=true']);
});

test('views over the draft words see each change, before and after the nodes are copied for writing', async () => {
  const t = installSmallTree();
  const seen: number[] = [];
  const stop = $effect.root(() => {
    $effect(() => {
      seen.push(draftWords());
    });
  });
  await settle();
  setDocumentHtml(t.s3, '<p>four five six seven</p>');
  await settle();
  metaForStorage(); // copies every node as it stands
  updateNode(t.s1, { include: false });
  await settle();
  trashNode(t.s3);
  await settle();
  stop();
  expect(seen).toEqual([3, 7, 5, 1]);
});
