// @vitest-environment happy-dom
import { flushSync } from 'svelte';
import { describe, expect, test } from 'vitest';
import { createEditorRegistry, type RegisteredEditor } from './registry.svelte';

function editorsOnPage(...ids: string[]): RegisteredEditor[] {
  document.body.innerHTML = '';
  return ids.map((id) => {
    const element = document.createElement('div');
    document.body.append(element);
    return { id, element, savePending: false, flush() {} };
  });
}

describe('editor registry', () => {
  test('the active editor changes on set, and only its own clear removes it', async () => {
    const registry = createEditorRegistry();
    const [a, b] = editorsOnPage('a', 'b');
    registry.setActiveEditor(a, 'a');
    registry.clearActiveEditor(b);
    expect([registry.activeEditor(), registry.activeId]).toEqual([a, 'a']);
    const before = registry.tick;
    registry.setActiveEditor(b, 'b');
    registry.bump();
    expect([registry.activeEditor(), registry.activeId]).toEqual([b, 'b']);
    await Promise.resolve();
    expect(registry.tick).toBe(before + 1);
  });

  test('a change reported while the page updates does not throw, and dependants see it after', async () => {
    const registry = createEditorRegistry();
    const [a] = editorsOnPage('a');
    const seen: (string | null)[] = [];
    const stop = $effect.root(() => {
      // A derived stands for Svelte's own updates, where an editor removed from the page reports its blur.
      const shown = $derived.by(() => {
        registry.bump();
        return registry.activeId;
      });
      $effect(() => {
        seen.push(shown);
      });
    });
    flushSync();
    registry.setActiveEditor(a, 'a');
    await Promise.resolve();
    flushSync();
    stop();
    expect(seen).toEqual([null, 'a']);
  });

  test('when the active editor goes, the first editor left on the page takes over, or none', () => {
    const registry = createEditorRegistry();
    const [first, second, third] = editorsOnPage('x', 'y', 'z');
    // Attached out of page order, as a view may build them.
    for (const e of [third, second, first]) registry.attach(e);
    registry.setActiveEditor(third, 'z');
    registry.detach(third);
    registry.clearActiveEditor(third);
    expect(registry.activeId).toBe('x');
    for (const e of [first, second]) {
      registry.detach(e);
      registry.clearActiveEditor(e);
    }
    expect([registry.activeEditor(), registry.activeId]).toEqual([null, null]);
  });

  test('flushAll hands over the text of every live editor that holds some, and only theirs', () => {
    const registry = createEditorRegistry();
    const flushed: string[] = [];
    const editor = (id: string, savePending: boolean) => ({
      id,
      element: document.createElement('div'),
      savePending,
      flush: () => flushed.push(id),
    });
    const [typing, idle, gone] = [editor('typing', true), editor('idle', false), editor('gone', true)];
    for (const e of [typing, idle, gone]) registry.attach(e);
    registry.detach(gone);
    registry.flushAll();
    expect(flushed).toEqual(['typing']);
  });
});
