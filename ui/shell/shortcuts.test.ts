import { beforeEach, describe, expect, test } from 'vitest';
import { app } from '../project';
import { installSmallTree, resetModel } from '../project/testing';
import { SAMPLE_NOT_SAVED } from '../project/saving';
import { handleGlobalKey } from './shortcuts';

/** A key press as the window sees it; only what the handler reads. */
function press(
  key: string,
  code: string,
  mods: { ctrl?: boolean; meta?: boolean; alt?: boolean; shift?: boolean } = {},
) {
  let prevented = false;
  const event = {
    key,
    code,
    ctrlKey: !!mods.ctrl,
    metaKey: !!mods.meta,
    altKey: !!mods.alt,
    shiftKey: !!mods.shift,
    preventDefault: () => (prevented = true),
  } as unknown as KeyboardEvent;
  const acted = handleGlobalKey(event);
  return { acted, prevented };
}

let nodes = 0;
/** What the shortcuts may change, in one record. */
const seen = () => ({
  palette: app.paletteOpen,
  focus: app.compose,
  view: app.view,
  added: Object.keys(app.meta!.nodes).length - nodes,
});

beforeEach(() => {
  resetModel();
  installSmallTree();
  app.ready = true;
  app.hasProject = false; // Ctrl S then answers with the sample message, which shows that it ran.
  nodes = Object.keys(app.meta!.nodes).length;
});

describe('global shortcuts', () => {
  const none = { palette: false, focus: false, view: 'write', added: 0 };
  test.each<[string, Parameters<typeof press>, Partial<ReturnType<typeof seen>> | null]>([
    ['Ctrl K flips the palette', ['k', 'KeyK', { ctrl: true }], { palette: true }],
    ['Cmd K as well, and Shift does not matter', ['K', 'KeyK', { meta: true, shift: true }], { palette: true }],
    ['Ctrl K goes by the character produced, not the key’s place', ['k', 'KeyV', { ctrl: true }], { palette: true }],
    ['a bare K does nothing', ['k', 'KeyK'], null],
    ['Alt 2 chooses Cards by physical key', ['@', 'Digit2', { alt: true }], { view: 'cards' }],
    ['Alt 3 chooses Outline', ['3', 'Digit3', { alt: true }], { view: 'outline' }],
    ['a number-pad digit does not count', ['2', 'Numpad2', { alt: true }], null],
    ['Ctrl with Alt 2 is not Alt 2', ['2', 'Digit2', { alt: true, ctrl: true }], null],
    ['Alt N adds a document and keeps the view', ['ñ', 'KeyN', { alt: true }], { added: 1 }],
    ['Alt F turns focus mode on', ['ƒ', 'KeyF', { alt: true }], { focus: true }],
    ['Escape without focus mode is left alone', ['Escape', 'Escape'], null],
  ])('%s', (_, args, change) => {
    const { acted, prevented } = press(...args);
    expect(seen()).toEqual({ ...none, ...change });
    expect([acted, prevented]).toEqual(change ? [true, true] : [false, false]);
  });

  test('Escape ends focus mode; Ctrl K while the palette is open closes it', () => {
    app.compose = true;
    app.view = 'cards';
    expect(press('Escape', 'Escape').prevented).toBe(true);
    expect(app.compose).toBe(false);
    press('k', 'KeyK', { ctrl: true });
    press('k', 'KeyK', { ctrl: true });
    expect(seen()).toEqual({ ...none, view: 'cards' });
  });

  test('Ctrl S saves now and stops the web view’s own save', () => {
    expect(press('s', 'KeyS', { ctrl: true }).prevented).toBe(true);
    expect(app.toast).toBe(SAMPLE_NOT_SAVED);
  });

  test('nothing acts before the project has loaded', () => {
    app.ready = false;
    const keys: Parameters<typeof press>[] = [
      ['k', 'KeyK', { ctrl: true }],
      ['s', 'KeyS', { ctrl: true }],
      ['1', 'Digit2', { alt: true }],
      ['n', 'KeyN', { alt: true }],
    ];
    for (const args of keys) {
      expect(press(...args)).toEqual({ acted: false, prevented: false });
    }
    expect(app.toast).toBe('');
    expect(seen()).toEqual({ ...none });
  });
});
