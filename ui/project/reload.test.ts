// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { openDiskStore } from './stores/disk';
import { FakeFs } from './stores/fake-fs';
import { initProject } from './lifecycle';
import { addNode, selectNode, setDocumentHtml, updateNode, updateProject } from './operations';
import type { ProjectMeta } from './records';
import { BEFORE_RELOADING, reloadProject } from './reload';
import { saveAll } from './saving';
import { app } from './state.svelte';
import { useStore } from './stores/store';
import { installSmallTree, resetModel } from './testing';
import { CHANGED_ELSEWHERE } from './write-errors';

const META = 'projects/main/project.json';
const docFile = (id: string) => `projects/main/docs/${id}.json`;

beforeEach(() => {
  vi.useFakeTimers();
  resetModel();
});
afterEach(() => {
  vi.useRealTimers();
});

/** The small tree on disk, then opened in this window and, as read then, in another one. */
async function openedTwice() {
  const fs = new FakeFs();
  useStore(await openDiskStore(fs));
  const t = installSmallTree();
  await saveAll();
  resetModel();
  await initProject(async () => openDiskStore(fs));
  const other = await openDiskStore(fs);
  const theirs = (await other.loadProject())!;
  return { fs, t, other, theirs };
}

describe('another window changed the project', () => {
  test('this window stops saving, says why, and reloading keeps every text typed here', async () => {
    const { fs, t, other, theirs } = await openedTwice();

    // There: a scene added to Ch2 and S1 rewritten.
    const meta = theirs.meta as ProjectMeta;
    meta.nodes.x1 = { ...meta.nodes[t.s3], id: 'x1', title: 'From there' };
    meta.nodes[t.ch2].children.push('x1');
    await other.saveMeta(meta);
    await other.saveContent(t.s1, '<p>from there</p>');

    // Here: S1 and S2 typed in (S2's file, untouched there, takes it), and a new scene with text.
    setDocumentHtml(t.s1, '<p>mine of S1</p>');
    setDocumentHtml(t.s2, '<p>typed here</p>');
    selectNode(t.r1);
    const added = addNode('text', { title: 'Made here' })!;
    setDocumentHtml(added, '<p>new here</p>');
    await vi.advanceTimersByTimeAsync(1000);
    expect(app.save).toEqual({ state: 'error', error: CHANGED_ELSEWHERE });
    expect(JSON.parse(fs.files.get(META)!).nodes.x1.title).toBe('From there');
    expect(fs.files.get(docFile(t.s1))).toBe('{"html":"<p>from there</p>"}');

    await reloadProject();
    expect(app.save.error).toBe('');
    expect(app.meta!.nodes.x1.title).toBe('From there');
    expect([app.contents[t.s1], app.contents[t.s2]]).toEqual(['<p>from there</p>', '<p>typed here</p>']);
    expect(app.snaps[t.s1]).toMatchObject([{ title: BEFORE_RELOADING, html: '<p>mine of S1</p>' }]);
    expect(app.snaps[t.s2]).toBeUndefined();
    // The scene the disk never heard of is back, at the end of the Manuscript, with its text.
    expect(app.meta!.nodes[app.meta!.draftId].children.at(-1)).toBe(added);
    expect([app.meta!.nodes[added].title, app.contents[added], app.selected]).toEqual([
      'Made here',
      '<p>new here</p>',
      added,
    ]);

    await vi.advanceTimersByTimeAsync(1000);
    expect(app.save.state).toBe('saved');
    const stored = JSON.parse(fs.files.get(META)!);
    expect([stored.nodes.x1?.title, stored.nodes[added]?.title]).toEqual(['From there', 'Made here']);
    expect(JSON.parse(fs.files.get(`projects/main/snaps/${t.s1}.json`)!).list[0].html).toBe('<p>mine of S1</p>');
    expect(fs.files.get(docFile(added))).toBe('{"html":"<p>new here</p>"}');
  });
});

describe('reloading after the other window changed the meta', () => {
  test('keeps each field changed here that the other window left alone, and new items with words only in the meta', async () => {
    const opened = await openedTwice();
    const { fs, t, other } = opened;
    const theirs = opened.theirs.meta as ProjectMeta;

    // There: another selection, S2 renamed and notes on R1.
    theirs.ui = { selected: t.s2 };
    theirs.nodes[t.s2].title = 'Renamed there';
    theirs.nodes[t.r1].notes = 'Notes from there';
    await other.saveMeta(theirs);

    // Here: notes and a synopsis on S1, notes on S2, the book's title, and a new chapter with a synopsis.
    updateNode(t.s1, { notes: 'Remember the tide table', synopsis: 'Mara counts.' });
    updateNode(t.s2, { notes: 'Slower here' });
    updateProject({ title: 'The Salt Road' });
    selectNode(t.draft);
    const chapter = addNode('folder', { title: 'Chapter 3' })!;
    updateNode(chapter, { synopsis: 'The causeway floods.' });
    await vi.advanceTimersByTimeAsync(1000);
    expect(app.save.error).toBe(CHANGED_ELSEWHERE);

    await reloadProject();
    const node = (id: string) => app.meta!.nodes[id];
    expect([node(t.s1).notes, node(t.s1).synopsis, node(t.s2).title, node(t.s2).notes, node(t.r1).notes]).toEqual([
      'Remember the tide table',
      'Mara counts.',
      'Renamed there',
      'Slower here',
      'Notes from there',
    ]);
    expect([app.meta!.title, node(chapter)?.synopsis, app.meta!.nodes[t.draft].children.at(-1)]).toEqual([
      'The Salt Road',
      'The causeway floods.',
      chapter,
    ]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(app.save.state).toBe('saved');
    const stored = JSON.parse(fs.files.get(META)!);
    expect([stored.title, stored.nodes[t.s1].notes, stored.nodes[t.s2].title, stored.nodes[chapter]?.title]).toEqual([
      'The Salt Road',
      'Remember the tide table',
      'Renamed there',
      'Chapter 3',
    ]);
  });
});
