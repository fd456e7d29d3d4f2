/** Timing an action in a page through Playwright, as the browser benchmarks do it. */
import type { Page } from 'playwright-core';

/**
 * Runs code in the page and times it up to the point where the view has updated and the page is
 * laid out again. Setup (choosing a view, focusing a field) runs first, off the clock, and the
 * page is given settleMs to settle after it.
 */
export function timed(page: Page, action: string, setup = '', settleMs = 20): Promise<number> {
  return page.evaluate(
    async ([code, before, settle]) => {
      // Compiled at once: the page's policy allows this only while the evaluation's own task runs.
      const act = new Function(code) as () => void;
      new Function(before)();
      // No frames to wait for: the page may be in the background.
      await new Promise((r) => setTimeout(r, settle));
      void document.body.offsetHeight;
      const start = performance.now();
      act();
      // Views update in a microtask after the change; wait for it, then force style and layout.
      await Promise.resolve();
      await Promise.resolve();
      void document.body.offsetHeight;
      return performance.now() - start;
    },
    [action, setup, settleMs] as const,
  );
}
