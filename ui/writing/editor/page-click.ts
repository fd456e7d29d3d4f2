/**
 * Clicks on the page that miss the text (on the sheet below or beside it, or in the margin
 * around the sheet) still belong to a text: the nearest one that starts above the click.
 */
import type { DocumentEditor } from './DocumentEditor';
import { loadedEngine } from './load';

/** What takes its own clicks: controls and the text itself (or its stand-in). */
const OWN_CLICKS = 'button, input, select, textarea, a, [contenteditable], [role="textbox"]';

/**
 * The editor a click at height `y` on the page belongs to, or null when the click is the
 * target's own or no text starts above it. `page` holds the texts: each in a `[data-section]`
 * within a `[data-run]` child (a continuous page) or as a `[data-editor]` child (a single document).
 */
export function editorForPageClick(page: HTMLElement, target: Element, y: number): DocumentEditor | null {
  if (target.closest(OWN_CLICKS)) return null;
  // No editor is built before the engine is loaded.
  const editorOn = loadedEngine()?.editorOn;
  if (!editorOn) return null;
  // Runs and sections are measured, not their contents: one out of sight is not laid out, and
  // asking for a box inside it would lay it out. Only runs starting above the click are entered.
  const blocks = page.querySelectorAll<HTMLElement>(':scope > [data-run], :scope > [data-editor]');
  for (let i = blocks.length - 1; i >= 0; i--) {
    if (blocks[i].getBoundingClientRect().top > y) continue;
    if (blocks[i].matches('[data-editor]')) return editorOn(blocks[i]) ?? null;
    const sections = blocks[i].querySelectorAll<HTMLElement>(':scope > [data-section]');
    for (let j = sections.length - 1; j >= 0; j--) {
      if (sections[j].getBoundingClientRect().top > y) continue;
      const host = sections[j].querySelector<HTMLElement>('[data-editor]');
      // Beside a section's title the text above is the previous section's.
      if (!host || host.getBoundingClientRect().top > y) continue;
      return editorOn(host) ?? null;
    }
  }
  return null;
}
