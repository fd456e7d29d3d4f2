// @vitest-environment happy-dom
import { beforeEach, expect, test } from 'vitest';
import { setDocumentHtml, updateNode } from './operations';
import { app } from './state.svelte';
import { installSmallTree, resetModel } from './testing';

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
