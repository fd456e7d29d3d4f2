/** Fixtures shared by the model's tests: a clean model, a disk store on a fake file service, a small tree. */
import { openDiskStore } from './stores/disk';
import { useStore } from './stores/store';
import { FakeFs } from './stores/fake-fs';
import { installProject } from './lifecycle';
import type { NodeId, Project } from './records';
import { cancelScheduledSaves, noteStoredMeta } from './saving';
import { app, resetAppState } from './state.svelte';
import { addTo, projectSkeleton } from './templates';

/** Puts the state and the save bookkeeping back to their start. */
export function resetModel(): void {
  cancelScheduledSaves();
  noteStoredMeta(null);
  useStore(null);
  resetAppState();
}

/** Opens a disk store on a fresh fake file service and makes it the store in use. */
export async function useFakeDisk(): Promise<FakeFs> {
  const fs = new FakeFs();
  const store = await openDiskStore(fs);
  fs.calls.length = 0;
  useStore(store);
  app.backend = 'disk';
  return fs;
}

/** The ids of the small tree. */
export interface SmallTree {
  project: Project;
  draft: NodeId;
  research: NodeId;
  trash: NodeId;
  ch1: NodeId;
  s1: NodeId;
  s2: NodeId;
  ch2: NodeId;
  s3: NodeId;
  r1: NodeId;
}

/** Manuscript [Ch1 [S1, S2], Ch2 [S3]], Research [R1], Trash [] — S1 "one two", S2 "three". */
export function smallTree(): SmallTree {
  const project = projectSkeleton('Small', 'Me');
  const { draftId: draft, researchId: research, trashId: trash } = project.meta;
  const ch1 = addTo(project, 'folder', 'Ch1', draft);
  const s1 = addTo(project, 'text', 'S1', ch1, { label: 'l3' }, '<p>one two</p>');
  const s2 = addTo(project, 'text', 'S2', ch1, { label: 'l3' }, '<p>three</p>');
  const ch2 = addTo(project, 'folder', 'Ch2', draft);
  const s3 = addTo(project, 'text', 'S3', ch2);
  const r1 = addTo(project, 'text', 'R1', research, { include: false }, '<p>research words here</p>');
  return { project, draft, research, trash, ch1, s1, s2, ch2, s3, r1 };
}

/** Installs the small tree as the user's own project. */
export function installSmallTree(): SmallTree {
  const t = smallTree();
  installProject(t.project.meta, t.project.contents, {});
  app.hasProject = true;
  return t;
}
