/**
 * Copying and dragging out of an editor: the HTML on the clipboard is the stored format's
 * canonical form (with the engine's slice marker added by the engine), and a selection dragged
 * into another of our editors moves: the source deletes it shortly after the drop, once the
 * drop has put it in.
 */
import { Extension } from '@tiptap/core';
import type { Fragment } from '@tiptap/pm/model';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';
import { serializeFragment } from '../serialise';

/** How long after a drop the source editor deletes what was dragged out of it. */
export const DRAG_MOVE_DELAY_MS = 10;

// A drag runs in one window at a time: the editor it started in.
let dragSource: EditorView | null = null;

/** Canonical HTML of copied content, as DOM for the engine's clipboard code. */
export function clipboardDom(content: Fragment, doc: Document = document): DocumentFragment {
  const template = doc.createElement('template');
  template.innerHTML = serializeFragment(content);
  return template.content;
}

/** Copy in the stored format, and moves between editors by dragging. */
export const ClipboardRules = Extension.create({
  name: 'clipboardRules',
  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('clipboardRules'),
        props: {
          clipboardSerializer: {
            serializeFragment: (content: Fragment, options?: { document?: Document }) =>
              clipboardDom(content, options?.document ?? document),
          } as never,
          handleDOMEvents: {
            dragstart: (view) => {
              dragSource = view;
              return false;
            },
            dragend: (view) => {
              if (dragSource === view) dragSource = null;
              return false;
            },
            drop: (view) => {
              const source = dragSource;
              if (!source || source === view) return false;
              dragSource = null;
              const before = view.state.doc;
              setTimeout(() => {
                // Only a drop that put the text in moves it: one that inserted nothing leaves it where it was.
                if (view.isDestroyed || view.state.doc === before) return;
                if (source.isDestroyed || source.state.selection.empty) return;
                source.dispatch(source.state.tr.deleteSelection().setMeta('uiEvent', 'drag-move'));
              }, DRAG_MOVE_DELAY_MS);
              return false;
            },
          },
        },
      }),
    ];
  },
});
