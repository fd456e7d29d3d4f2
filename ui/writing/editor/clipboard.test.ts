// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from 'vitest';
import { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { writingExtensions } from '../schema';
import { serializeDoc } from '../serialise';
import { ClipboardRules, DRAG_MOVE_DELAY_MS } from './clipboard';

const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
  vi.useRealTimers();
});

function editorWith(html: string): Editor {
  const editor = new Editor({ extensions: [...writingExtensions({ undoRedo: {} }), ClipboardRules], content: html });
  editors.push(editor);
  return editor;
}

// A sentence dragged from one section to another: the source gives it up once the target has it.
test.each([
  ['the drop put the text in: the source gives it up', true, '<p>one </p>'],
  ['the drop inserted nothing: the source keeps it', false, '<p>one two</p>'],
])('%s', (_, inserted, source) => {
  vi.useFakeTimers();
  const from = editorWith('<p>one two</p>');
  const to = editorWith('<p>three</p>');
  from.view.dispatch(from.state.tr.setSelection(TextSelection.create(from.state.doc, 5, 8)));
  from.view.dom.dispatchEvent(new Event('dragstart', { bubbles: true }));
  to.view.dom.dispatchEvent(new Event('drop', { bubbles: true, cancelable: true }));
  if (inserted) to.view.dispatch(to.state.tr.insertText('two', 1));
  vi.advanceTimersByTime(DRAG_MOVE_DELAY_MS + 1);
  expect(serializeDoc(from.state.doc)).toBe(source);
});
