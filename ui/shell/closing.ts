/**
 * What the host calls before its window closes (the user closes it, the session ends, the process
 * is asked to stop): every open editor hands over its text and every waiting write runs now, so
 * the last words typed reach the disk instead of dying with a timer.
 */
import { flushSaves } from '../project';
import { editorRegistry } from '../writing/editor/registry.svelte';

/** The name of the page's flush on `window`; the host calls it by this name. */
export const FLUSH_GLOBAL = '__larkpageFlush';
/**
 * Keys typed just before the close may still be on their way to the page (the web view hands
 * them over one at a time): the flush waits until none has come for this long…
 */
export const INPUT_QUIET_MS = 250;
/** …but no longer than this, so that the writes still fit in the host's bound. */
export const INPUT_WAIT_MAX_MS = 1500;

let lastInput = -Infinity;

/** Waits for the keys still coming, hands every editor's text over and writes everything now; true when every write succeeded. */
export async function flushEverything(): Promise<boolean> {
  const start = performance.now();
  for (;;) {
    const now = performance.now();
    if (now - lastInput >= INPUT_QUIET_MS || now - start >= INPUT_WAIT_MAX_MS) break;
    await new Promise((done) => setTimeout(done, 20));
  }
  editorRegistry.flushAll();
  return flushSaves();
}

/** Puts the flush where the host finds it and notes when input last came; returns the teardown. */
export function exposeFlush(win: Window = window): () => void {
  const noteInput = () => (lastInput = performance.now());
  for (const type of ['keydown', 'beforeinput'] as const) win.addEventListener(type, noteInput, true);
  Object.defineProperty(win, FLUSH_GLOBAL, { value: flushEverything, configurable: true });
  return () => {
    for (const type of ['keydown', 'beforeinput'] as const) win.removeEventListener(type, noteInput, true);
    delete (win as unknown as Record<string, unknown>)[FLUSH_GLOBAL];
  };
}
