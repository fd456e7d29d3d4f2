// @vitest-environment happy-dom
import { afterEach, expect, test } from 'vitest';
import { Editor } from '@tiptap/core';
import { closeHistory } from '@tiptap/pm/history';
import { writingExtensions } from '../schema';
import { canUndo, redoStep, undoWithinDepth, UndoLimit, UNDO_DEPTH } from './history';

let editor: Editor | null = null;
afterEach(() => editor?.destroy());

function withEdits(count: number): Editor {
  editor = new Editor({
    extensions: [...writingExtensions({ undoRedo: { depth: UNDO_DEPTH } }), UndoLimit],
    content: '',
  });
  for (let i = 0; i < count; i++) {
    const { state } = editor.view;
    editor.view.dispatch(closeHistory(state.tr.insertText(String(i % 10), state.selection.from)));
  }
  return editor;
}

function undoAll(e: Editor): number {
  let steps = 0;
  while (undoWithinDepth(e.state, e.view.dispatch)) steps++;
  return steps;
}

test.each([
  [5, 5, ''],
  [100, 100, ''],
  [101, 100, '0'],
  [130, 100, '012345678901234567890123456789'],
])('after %i edits undo goes back %i steps', (edits, steps, left) => {
  const e = withEdits(edits);
  expect(undoAll(e)).toBe(steps);
  expect(e.state.doc.textContent).toBe(left);
  expect(canUndo(e.state)).toBe(false);
});

test('undo, redo and a new edit keep the limit where it belongs', () => {
  const e = withEdits(101);
  undoWithinDepth(e.state, e.view.dispatch);
  redoStep(e.state, e.view.dispatch);
  expect(undoAll(e)).toBe(100);
  redoStep(e.state, e.view.dispatch);
  expect(e.state.doc.textContent).toBe('01');
});
