/**
 * The editor's shortcuts, matched by the letter or digit pressed rather than by the character
 * it types: letters work with Caps Lock on, Ctrl+Shift+B is a block quote (not bold with Shift),
 * and the key that types "я" on a Cyrillic layout undoes.
 */
import { Extension, type Editor } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';
import { redoStep, undoWithinDepth } from './history';

/** The part of a key event that picks a shortcut. */
export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/** One shortcut: the key, and which of Shift and Alt it needs (`any`: either way). */
interface Shortcut {
  key: string;
  shift: boolean | 'any';
  alt: boolean;
  action: ShortcutAction;
}

/** What a shortcut does; the editor runs it. */
export type ShortcutAction =
  | 'bold'
  | 'italic'
  | 'underline'
  | 'strike'
  | 'blockquote'
  | 'bulletList'
  | 'orderedList'
  | 'paragraph'
  | 'heading1'
  | 'heading2'
  | 'heading3'
  | 'undo'
  | 'redo'
  | 'selectAll';

const SHORTCUTS: readonly Shortcut[] = [
  { key: 'b', shift: false, alt: false, action: 'bold' },
  { key: 'b', shift: true, alt: false, action: 'blockquote' },
  { key: 'i', shift: 'any', alt: false, action: 'italic' },
  { key: 'u', shift: 'any', alt: false, action: 'underline' },
  { key: 's', shift: true, alt: false, action: 'strike' },
  { key: '8', shift: true, alt: false, action: 'bulletList' },
  { key: '7', shift: true, alt: false, action: 'orderedList' },
  { key: '0', shift: false, alt: true, action: 'paragraph' },
  { key: '1', shift: false, alt: true, action: 'heading1' },
  { key: '2', shift: false, alt: true, action: 'heading2' },
  { key: '3', shift: false, alt: true, action: 'heading3' },
  { key: 'z', shift: false, alt: false, action: 'undo' },
  { key: 'z', shift: true, alt: false, action: 'redo' },
  { key: 'y', shift: false, alt: false, action: 'redo' },
  { key: 'a', shift: false, alt: false, action: 'selectAll' },
];

const LATIN_OR_DIGIT = /^[a-z0-9]$/;
const CODE_KEY = /^(?:Key([A-Z])|Digit(\d)|Numpad(\d))$/;
// The key that types "я" is the one that types "z" on a Latin layout.
const CYRILLIC_YA = /^я$/i;

/** The letter or digit a key press stands for: what it types on a Latin layout, else its place on the keyboard. */
export function pressedKey(press: Pick<KeyPress, 'key' | 'code'>): string {
  const typed = press.key.toLowerCase();
  if (LATIN_OR_DIGIT.test(typed)) return typed;
  if (CYRILLIC_YA.test(press.key)) return 'z';
  const place = CODE_KEY.exec(press.code);
  if (place) return (place[1] ?? place[2] ?? place[3]).toLowerCase();
  return typed;
}

/** The shortcut a key press makes, or null. Ctrl (⌘ on a Mac) is needed for all of them. */
export function shortcutFor(press: KeyPress): ShortcutAction | null {
  if (press.ctrlKey === press.metaKey) return null;
  const key = pressedKey(press);
  for (const s of SHORTCUTS) {
    if (s.key !== key || s.alt !== press.altKey) continue;
    if (s.shift !== 'any' && s.shift !== press.shiftKey) continue;
    return s.action;
  }
  return null;
}

/** Runs a shortcut's action on an editor; false when it did nothing. */
export function runShortcut(editor: Editor, action: ShortcutAction): boolean {
  const c = editor.commands;
  switch (action) {
    case 'bold':
      return c.toggleBold();
    case 'italic':
      return c.toggleItalic();
    case 'underline':
      return c.toggleUnderline();
    case 'strike':
      return c.toggleStrike();
    case 'blockquote':
      return c.toggleBlockquote();
    case 'bulletList':
      return c.toggleBulletList();
    case 'orderedList':
      return c.toggleOrderedList();
    case 'paragraph':
      return c.setParagraph();
    case 'heading1':
      return c.toggleHeading({ level: 1 });
    case 'heading2':
      return c.toggleHeading({ level: 2 });
    case 'heading3':
      return c.toggleHeading({ level: 3 });
    case 'undo':
      return undoWithinDepth(editor.state, editor.view.dispatch);
    case 'redo':
      return redoStep(editor.state, editor.view.dispatch);
    case 'selectAll':
      return c.selectAll();
  }
}

/** Shift+Enter and Ctrl+Enter: a line break inside the block. */
export function isLineBreakKey(press: KeyPress): boolean {
  if (press.key !== 'Enter' || press.altKey) return false;
  const mod = press.ctrlKey !== press.metaKey;
  return (press.shiftKey && !press.ctrlKey && !press.metaKey) || (mod && !press.shiftKey);
}

/** A line break that carries the character styles at the caret, so they go on across it and into what follows. */
function insertLineBreak(view: EditorView): boolean {
  const { state } = view;
  const type = state.schema.nodes.hardBreak;
  if (!type || state.selection.$from.parent.type.spec.isolating) return false;
  const marks = state.storedMarks ?? state.selection.$from.marks();
  const tr = state.tr.replaceSelectionWith(type.create(null, null, marks), false);
  view.dispatch(tr.setStoredMarks(marks).scrollIntoView());
  return true;
}

/** The shortcuts, ahead of the engine's own bindings. */
export const Shortcuts = Extension.create({
  name: 'shortcuts',
  priority: 1000,
  addProseMirrorPlugins() {
    const editor = this.editor;
    return [
      new Plugin({
        key: new PluginKey('shortcuts'),
        props: {
          handleKeyDown: (view, event) => {
            if (isLineBreakKey(event)) return insertLineBreak(view);
            const action = shortcutFor(event);
            if (!action) return false;
            const done = runShortcut(editor, action);
            // Undo and redo with nothing left still belong to us, not to the browser's own history.
            return done || action === 'undo' || action === 'redo';
          },
          handleDOMEvents: {
            // The browser's own undo and redo (menus, gestures) go through the same depth limit.
            beforeinput: (view, event) => {
              const type = (event as InputEvent).inputType;
              if (type !== 'historyUndo' && type !== 'historyRedo') return false;
              event.preventDefault();
              return type === 'historyUndo'
                ? undoWithinDepth(view.state, view.dispatch)
                : redoStep(view.state, view.dispatch);
            },
          },
        },
      }),
    ];
  },
});
