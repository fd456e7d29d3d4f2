// @vitest-environment happy-dom
import { expect, test } from 'vitest';
import { cycleTab } from './tab-cycle';

// WebKitGTK reports Shift with Tab (X's ISO_Left_Tab) as key "Unidentified", code "Tab".
test.each<[string, KeyboardEventInit, string, string | null]>([
  ['Tab on the last goes to the first', { key: 'Tab', code: 'Tab' }, 'last', 'first'],
  ['Tab goes on to the next', { key: 'Tab', code: 'Tab' }, 'first', 'middle'],
  ['Shift with Tab on the first goes to the last', { key: 'Tab', code: 'Tab', shiftKey: true }, 'first', 'last'],
  ['Shift with Tab as WebKitGTK reports it', { key: 'Unidentified', code: 'Tab', shiftKey: true }, 'first', 'last'],
  ['Ctrl with Tab is left alone', { key: 'Tab', code: 'Tab', ctrlKey: true }, 'first', null],
  ['another key is left alone', { key: 'Unidentified', code: 'KeyQ', shiftKey: true }, 'first', null],
])('%s', (_, init, from, to) => {
  document.body.innerHTML =
    '<div id="root"><button id="first">1</button><button id="middle">2</button><button id="last">3</button></div>';
  document.getElementById(from)!.focus();
  const handled = cycleTab(document.getElementById('root')!, new KeyboardEvent('keydown', init));
  expect(handled).toBe(to !== null);
  expect(document.activeElement?.id).toBe(to ?? from);
});
