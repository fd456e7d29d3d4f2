/** Helpers for the editor's tests. */
import type { Editor } from '@tiptap/core';

/** Feeds keys one character at a time through the engine's text input, as the browser's reaches it. */
export function typeKeys(editor: Editor, keys: string): void {
  const view = editor.view;
  for (const ch of keys) {
    const { from, to } = view.state.selection;
    const handled = view.someProp('handleTextInput', (f) =>
      f(view, from, to, ch, () => view.state.tr.insertText(ch, from, to)),
    );
    if (!handled) view.dispatch(view.state.tr.insertText(ch, from, to));
  }
}
