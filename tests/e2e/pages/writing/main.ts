/**
 * A page of its own for the writing surfaces, for browser tests and benchmarks until the shell
 * mounts them: the toolbar above the document view, and hooks to put a project in place.
 */
import { flushSync, mount } from 'svelte';
import '../../../../ui/style/index.css';
import { initProject, startNewProject } from '../../../../ui/project/lifecycle';
import { selectNode } from '../../../../ui/project/operations';
import { app } from '../../../../ui/project/state.svelte';
import type { Project } from '../../../../ui/project/records';
import { hasPendingWrites } from '../../../../ui/project/saving';
import { restoreSnapshot, takeSnapshot } from '../../../../ui/project/snapshots';
import { editorRegistry } from '../../../../ui/writing/editor/registry.svelte';
import DevApp from './DevApp.svelte';
import { devState } from './dev-state.svelte';

/** What tests and benchmarks may call on this page. */
export interface WritingHooks {
  ready: Promise<void>;
  /** Replaces the project and writes it (it becomes the user's own), then shows the views. */
  install(project: Project): Promise<void>;
  select(id: string): void;
  setCompose(on: boolean): void;
  contents(id: string): string;
  words(id: string): number;
  takeSnapshot(id: string): void;
  restoreSnapshot(id: string, index: number): void;
  pendingWrites(): boolean;
  /** Whether the active editor holds a change it has not handed to the project state yet. */
  savePending(): boolean;
  /** Milliseconds of one save of the active editor after a change: serialise, count, schedule, and what the page redraws for it. */
  timeSave(): number;
}

declare global {
  interface Window {
    writing: WritingHooks;
  }
}

window.writing = {
  ready: initProject(),
  install: async (project) => {
    devState.shown = false;
    await startNewProject(project);
    devState.shown = true;
  },
  select: (id) => selectNode(id),
  setCompose: (on) => {
    app.compose = on;
  },
  contents: (id) => (Object.hasOwn(app.contents, id) ? app.contents[id] : ''),
  words: (id) => app.meta?.nodes[id]?.words ?? 0,
  takeSnapshot: (id) => takeSnapshot(id),
  restoreSnapshot: (id, index) => restoreSnapshot(id, index),
  pendingWrites: () => hasPendingWrites(),
  savePending: () => editorRegistry.activeEditor()?.savePending ?? false,
  timeSave: () => {
    const editor = editorRegistry.activeEditor();
    if (!editor) return NaN;
    const t0 = performance.now();
    editor.flush();
    flushSync();
    return performance.now() - t0;
  },
};

mount(DevApp, { target: document.getElementById('app')! });
