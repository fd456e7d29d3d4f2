/**
 * Which editor the toolbar acts on. `tick` counts every change that the toolbar's states or the
 * Write view's highlight may depend on; reading `activeEditor()` or `activeId` subscribes to it.
 * The count moves in a microtask after the change: an editor reports changes from inside the
 * page's own updates too (a focused editor whose element Svelte removes dispatches its blur
 * there), where no state may change.
 */
import type { NodeId } from '../../project/records';

/** What the registry needs of an editor: its document and where it sits on the page. */
export interface RegisteredEditor {
  readonly id: NodeId;
  /** The editor's element, used to find the first editor of a page. */
  readonly element: HTMLElement;
  /** Whether typed text waits for the pause before it is handed to the project. */
  readonly savePending: boolean;
  /** Hands the editor's text to the project now. */
  flush(): void;
}

/** The shared registry of document editors. */
export interface EditorRegistry<E extends RegisteredEditor = RegisteredEditor> {
  /** Change counter; dependants recompute when it moves (in the microtask after a change). */
  readonly tick: number;
  /** Document of the active editor. */
  readonly activeId: NodeId | null;
  /** Makes the editor the one that commands go to. */
  setActiveEditor(editor: E, id: NodeId): void;
  /** Forgets the editor if it is the active one. */
  clearActiveEditor(editor: E): void;
  /** The active editor or null; the caller is notified of every tick. */
  activeEditor(): E | null;
  /** Counts a change in an editor (document or selection). */
  bump(): void;
  /** Records a live editor, so that the first one on the page can take over when the active one goes. */
  attach(editor: E): void;
  /** Forgets a live editor. */
  detach(editor: E): void;
  /** Every live editor with typing not yet handed over hands it to the project now (the window is closing). */
  flushAll(): void;
}

/** A registry of its own; the program uses the one `editorRegistry`. */
export function createEditorRegistry<E extends RegisteredEditor>(): EditorRegistry<E> {
  // The observable side: published from the plain values below.
  const state = $state({ tick: 0, activeId: null as NodeId | null });
  // Editors are imperative objects: kept out of the observable state.
  let active: E | null = null;
  let activeId: NodeId | null = null;
  const live = new Set<E>();
  // Changes within one task move the counter once.
  let pending = false;
  const changed = () => {
    if (pending) return;
    pending = true;
    queueMicrotask(() => {
      pending = false;
      if (state.activeId !== activeId) state.activeId = activeId;
      state.tick++;
    });
  };

  const firstOnPage = (): E | null => {
    let first: E | null = null;
    for (const editor of live) {
      if (!editor.element.isConnected) continue;
      if (!first || first.element.compareDocumentPosition(editor.element) & Node.DOCUMENT_POSITION_PRECEDING) {
        first = editor;
      }
    }
    return first;
  };

  return {
    get tick() {
      return state.tick;
    },
    get activeId() {
      void state.activeId;
      return activeId;
    },
    setActiveEditor(editor, id) {
      active = editor;
      activeId = id;
      changed();
    },
    clearActiveEditor(editor) {
      if (editor !== active) return;
      // When a view swaps its editors the new ones may already stand on the page; the first of
      // them takes over, as if the old ones had gone before the new ones came.
      live.delete(editor);
      const next = firstOnPage();
      active = next;
      activeId = next ? next.id : null;
      changed();
    },
    activeEditor() {
      void state.tick;
      return active;
    },
    bump() {
      changed();
    },
    attach(editor) {
      live.add(editor);
    },
    detach(editor) {
      live.delete(editor);
    },
    flushAll() {
      for (const editor of live) if (editor.savePending) editor.flush();
    },
  };
}

import type { DocumentEditor } from './DocumentEditor';

/** The program's one registry. */
export const editorRegistry: EditorRegistry<DocumentEditor> = createEditorRegistry<DocumentEditor>();
