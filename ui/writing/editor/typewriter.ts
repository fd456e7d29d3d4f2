/**
 * Typewriter scrolling: after every selection change the page scroller moves so that the
 * caret line stays at 45 % of its visible height. Measuring failures leave the page where it is.
 */
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';
import { scrollBehavior } from '../../style/motion';

/** Where the caret line is held, as a share of the scroller's height from its top. */
export const CARET_HEIGHT = 0.45;
/** Offsets this small are left alone, so the page does not twitch. */
export const SCROLL_SLACK_PX = 4;

/** The scroll needed to bring a caret at caretTop to the held line of a scroller; 0 within the slack. */
export function typewriterOffset(caretTop: number, scrollerTop: number, scrollerHeight: number): number {
  const offset = caretTop - (scrollerTop + CARET_HEIGHT * scrollerHeight);
  return Math.abs(offset) > SCROLL_SLACK_PX ? offset : 0;
}

function holdCaret(view: EditorView): void {
  try {
    const scroller = view.dom.closest<HTMLElement>('[data-scroll]');
    if (!scroller) return;
    const caret = view.coordsAtPos(view.state.selection.from);
    const box = scroller.getBoundingClientRect();
    const offset = typewriterOffset(caret.top, box.top, box.height);
    if (offset !== 0) scroller.scrollBy({ top: offset, behavior: scrollBehavior() });
  } catch {
    // A position that cannot be measured (detached, hidden) simply does not scroll.
  }
}

/** Typewriter scrolling. */
export const Typewriter = Extension.create({
  name: 'typewriter',
  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('typewriter'),
        view: () => {
          let frame = 0;
          return {
            update: (view, previous) => {
              if (view.state.selection.eq(previous.selection) && view.state.doc === previous.doc) return;
              // Once per frame, after the engine has drawn the change.
              if (!frame)
                frame = requestAnimationFrame(() => {
                  frame = 0;
                  holdCaret(view);
                });
            },
            destroy: () => cancelAnimationFrame(frame),
          };
        },
      }),
    ];
  },
});
