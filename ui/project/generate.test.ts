import { describe, expect, test } from 'vitest';
import { generateProject } from './generate';
import { flattenIn } from './tree';
import { countWords } from './words';

describe('generateProject', () => {
  const p = generateProject(7);

  test('has the promised shape', () => {
    const nodes = Object.values(p.meta.nodes);
    expect(nodes.filter((n) => n.type === 'text')).toHaveLength(1000);
    expect(nodes.filter((n) => n.type === 'folder')).toHaveLength(60);
    expect(Object.keys(p.contents).reduce((sum, id) => sum + countWords(p.contents[id]), 0)).toBe(300000);
    expect(Object.values(p.snaps).map((l) => l.length)).toEqual(Array(100).fill(5));
    expect(flattenIn(p.meta, p.meta.draftId).length + flattenIn(p.meta, p.meta.researchId).length).toBe(1060);
  });

  test('is the same for the same seed and differs for another', () => {
    expect(JSON.stringify(generateProject(7))).toBe(JSON.stringify(p));
    expect(generateProject(8).meta.draftId).not.toBe(p.meta.draftId);
  });
});
