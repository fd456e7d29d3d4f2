// @vitest-environment happy-dom
import { afterEach, expect, test } from 'vitest';
import { Editor } from '@tiptap/core';
import { closeHistory } from '@tiptap/pm/history';
import { writingExtensions } from '../schema';
import {
  canUndo,
  CLOSE_HISTORY_META,
  redoStep,
  undoWithinDepth,
  UndoLimit,
  UNDO_DEPTH,
  UNDO_GROUP_MS,
} from './history';
import { Shorthand } from './shorthand';
import { typeKeys } from './testing';
import { SmartTypography } from './typography';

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

test('the key under which the engine marks a closed undo group is the one we clear', () => {
  const e = withEdits(0);
  expect(closeHistory(e.state.tr).getMeta(CLOSE_HISTORY_META)).toBe(true);
});

/** Keys typed in one burst, each through the engine's text input as the browser's reaches it. */
function typedInOneBurst(keys: string): Editor {
  editor = new Editor({
    extensions: [
      ...writingExtensions({ undoRedo: { depth: UNDO_DEPTH, newGroupDelay: UNDO_GROUP_MS } }),
      SmartTypography,
      Shorthand,
      UndoLimit,
    ],
    content: '',
    enableInputRules: ['smartTypography', 'shorthand'],
  });
  typeKeys(editor, keys);
  return editor;
}

// Changes closer than the pause are one step, typing rules or not: undo never shows the
// characters as typed before their replacement (Backspace gives those back).
test.each(['He said "no" and left', "a--b... it's", '# Title **bold**'])(
  'typing %j in one burst is one undo step',
  (keys) => {
    const e = typedInOneBurst(keys);
    expect(undoWithinDepth(e.state, e.view.dispatch)).toBe(true);
    expect(e.state.doc.textContent).toBe('');
    expect(canUndo(e.state)).toBe(false);
  },
);
