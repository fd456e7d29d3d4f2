/**
 * What the host calls before its window closes (the user closes it, the session ends, the process
 * is asked to stop): every open editor hands over its text and every waiting write runs now, so
 * the last words typed reach the disk instead of dying with a timer.
 */
import { flushSaves } from '../project';
import { editorRegistry } from '../writing/editor/registry.svelte';

/** The name of the page's flush on `window`; the host calls it by this name. */
export const FLUSH_GLOBAL = '__larkpageFlush';

/** Hands every editor's text over and writes everything now; true when every write succeeded. */
export async function flushEverything(): Promise<boolean> {
  editorRegistry.flushAll();
  return flushSaves();
}

/** Puts the flush where the host finds it; returns the teardown. */
export function exposeFlush(win: Window = window): () => void {
  Object.defineProperty(win, FLUSH_GLOBAL, { value: flushEverything, configurable: true });
  return () => {
    delete (win as unknown as Record<string, unknown>)[FLUSH_GLOBAL];
  };
}
