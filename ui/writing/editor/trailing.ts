/**
 * Every document ends in a paragraph, so there is always a place to type after a heading, list,
 * quote or scene break. Checked after every transaction, including one that only records focus.
 */
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

/** Appends an empty paragraph whenever the last block is something else. */
export const TrailingParagraph = Extension.create({
  name: 'trailingParagraph',
  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('trailingParagraph'),
        appendTransaction: (_transactions, _old, state) => {
          const { doc, schema } = state;
          if (doc.lastChild?.type === schema.nodes.paragraph) return null;
          return state.tr.insert(doc.content.size, schema.nodes.paragraph.create());
        },
      }),
    ];
  },
});
