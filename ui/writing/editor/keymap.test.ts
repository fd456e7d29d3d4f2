import { describe, expect, test } from 'vitest';
import { isLineBreakKey, shortcutFor, type KeyPress } from './keymap';

const press = (key: string, code: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  code,
  ctrlKey: true,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe('shortcuts by the key pressed', () => {
  const cases: [string, KeyPress, string | null][] = [
    ['Ctrl+B', press('b', 'KeyB'), 'bold'],
    ['Ctrl+B with Caps Lock', press('B', 'KeyB'), 'bold'],
    ['Ctrl+Shift+B is a quote, not bold', press('B', 'KeyB', { shiftKey: true }), 'blockquote'],
    ['Ctrl+Shift+B with Caps Lock', press('b', 'KeyB', { shiftKey: true }), 'blockquote'],
    ['Ctrl+Shift+I', press('I', 'KeyI', { shiftKey: true }), 'italic'],
    ['Ctrl+Shift+U', press('U', 'KeyU', { shiftKey: true }), 'underline'],
    ['Ctrl+S is not the editor’s', press('s', 'KeyS'), null],
    ['Ctrl+Shift+S', press('S', 'KeyS', { shiftKey: true }), 'strike'],
    ['Ctrl+Shift+8 types an asterisk', press('*', 'Digit8', { shiftKey: true }), 'bulletList'],
    ['Ctrl+Shift+7', press('&', 'Digit7', { shiftKey: true }), 'orderedList'],
    ['Ctrl+Alt+2', press('2', 'Digit2', { altKey: true }), 'heading2'],
    ['Ctrl+Alt+0', press('0', 'Digit0', { altKey: true }), 'paragraph'],
    ['Ctrl+2 without Alt', press('2', 'Digit2'), null],
    ['the я key undoes', press('я', 'KeyZ'), 'undo'],
    ['Shift and the я key redoes', press('Я', 'KeyZ', { shiftKey: true }), 'redo'],
    ['Ctrl+Y', press('y', 'KeyY'), 'redo'],
    ['a Latin letter wins over its place (Z on a German layout)', press('z', 'KeyY'), 'undo'],
    ['Cmd on a Mac', press('b', 'KeyB', { ctrlKey: false, metaKey: true }), 'bold'],
    ['no Ctrl', press('b', 'KeyB', { ctrlKey: false }), null],
    ['Ctrl+K belongs to the shell', press('k', 'KeyK'), null],
  ];
  test.each(cases)('%s', (_name, key, action) => {
    expect(shortcutFor(key)).toBe(action);
  });

  test('line breaks: Shift+Enter and Ctrl+Enter, not Enter or Ctrl+Shift+Enter', () => {
    const enter = (mods: Partial<KeyPress>) => isLineBreakKey(press('Enter', 'Enter', { ctrlKey: false, ...mods }));
    expect([
      enter({ shiftKey: true }),
      enter({ ctrlKey: true }),
      enter({}),
      enter({ ctrlKey: true, shiftKey: true }),
    ]).toEqual([true, true, false, false]);
  });
});
