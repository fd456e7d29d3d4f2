/**
 * Holds undo to its stated depth. The engine's history trims old steps only in batches, so it
 * may briefly hold more than the depth; the steps past the depth are treated as gone.
 */
import { Extension } from '@tiptap/core';
import { isHistoryTransaction, redo, undo, undoDepth } from '@tiptap/pm/history';
import { Plugin, PluginKey, type EditorState, type Transaction } from '@tiptap/pm/state';

/** Undo steps kept per editor. */
export const UNDO_DEPTH = 100;
/** Changes closer together than this are one undo step. */
export const UNDO_GROUP_MS = 500;

interface Floor {
  /** Oldest steps in the engine's history that no longer count. */
  floor: number;
  depth: number;
}

const floorKey = new PluginKey<Floor>('undoFloor');

/**
 * The meta key under which the engine's history marks a transaction that closes the undo group
 * (the name of its own plugin key, which it does not export).
 */
export const CLOSE_HISTORY_META = 'closeHistory$';

/** Whether an undo step is left within the depth. */
export function canUndo(state: EditorState): boolean {
  const floor = floorKey.getState(state)?.floor ?? 0;
  return undoDepth(state) > floor;
}

/** Undo, within the depth. */
export function undoWithinDepth(state: EditorState, dispatch?: (tr: Transaction) => void): boolean {
  return canUndo(state) && undo(state, dispatch);
}

/** Redo. */
export function redoStep(state: EditorState, dispatch?: (tr: Transaction) => void): boolean {
  return redo(state, dispatch);
}

function nextFloor(prev: Floor, tr: Transaction, state: EditorState): Floor {
  const depth = undoDepth(state);
  if (depth === prev.depth) return prev;
  if (depth < prev.depth) {
    // An undo leaves the oldest steps where they were; a trim by the engine drops exactly those.
    return isHistoryTransaction(tr) ? { floor: prev.floor, depth } : { floor: Math.max(0, depth - UNDO_DEPTH), depth };
  }
  return { floor: Math.max(prev.floor, depth - UNDO_DEPTH), depth };
}

/**
 * The depth limit. It runs after the engine's history (low priority), so that it sees each
 * transaction's effect on the history; the undo commands that honour it are in the shortcuts.
 */
export const UndoLimit = Extension.create({
  name: 'undoLimit',
  priority: 10,
  // The engine closes the undo group before each typing rule's change: a burst of typing then
  // took one undo per quote or dash, and undo showed the characters as typed ("no" with a straight
  // quote). Steps follow the pause between changes alone; Backspace gives back what was typed.
  dispatchTransaction({ transaction, next }) {
    if (transaction.getMeta('inputRule') && transaction.getMeta(CLOSE_HISTORY_META) === true) {
      transaction.setMeta(CLOSE_HISTORY_META, false);
    }
    next(transaction);
  },
  addProseMirrorPlugins() {
    return [
      new Plugin<Floor>({
        key: floorKey,
        state: {
          init: () => ({ floor: 0, depth: 0 }),
          apply: (tr, prev, _old, state) => nextFloor(prev, tr, state),
        },
      }),
    ];
  },
});
