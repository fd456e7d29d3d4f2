/**
 * The hint shown in an empty document: on its first text block, in italics and the faint ink,
 * taking no space and never selectable (drawn by CSS from the attribute set here).
 */
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import type { Node as PMNode } from '@tiptap/pm/model';
import { isEmptyDoc } from '../serialise';

/** Options of the placeholder. */
export interface PlaceholderOptions {
  text: string;
}

/** Class of the block that shows the hint. */
export const PLACEHOLDER_CLASS = 'lp-placeholder';

function firstTextblock(doc: PMNode): number | null {
  let found: number | null = null;
  doc.descendants((node, pos) => {
    if (found !== null) return false;
    if (node.isTextblock) {
      found = pos;
      return false;
    }
    return true;
  });
  return found;
}

/** The placeholder, shown while the whole document is empty and editable. */
export const EmptyHint = Extension.create<PlaceholderOptions>({
  name: 'emptyHint',
  addOptions() {
    return { text: '' };
  },
  addProseMirrorPlugins() {
    const text = this.options.text;
    const editor = this.editor;
    return [
      new Plugin({
        key: new PluginKey('emptyHint'),
        props: {
          decorations: (state) => {
            // Cheap on long documents: the emptiness test stops at the first character.
            if (!editor.isEditable || !isEmptyDoc(state.doc)) return null;
            const pos = firstTextblock(state.doc);
            if (pos === null) return null;
            const node = state.doc.nodeAt(pos)!;
            return DecorationSet.create(state.doc, [
              Decoration.node(pos, pos + node.nodeSize, { class: PLACEHOLDER_CLASS, 'data-placeholder': text }),
            ]);
          },
        },
      }),
    ];
  },
});
