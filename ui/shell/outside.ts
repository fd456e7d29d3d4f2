/** Outside clicks close the More menu and any Binder row menu. */
import { shell } from './shell-state.svelte';

/** Marks the More button and its menu; a click inside them keeps the menu. */
export const MORE_AREA = 'data-more-area';
/** Marks row menus and row actions buttons; a click inside them keeps the row menu. */
export const ROW_MENU_AREA = 'data-row-menu-area';

/** Applies the outside-click rules to one click. */
export function handleOutsideClick(target: EventTarget | null): void {
  const el = target instanceof Element ? target : null;
  if (shell.moreOpen && !el?.closest(`[${MORE_AREA}]`)) shell.moreOpen = false;
  if (shell.menu !== null && !el?.closest(`[${ROW_MENU_AREA}]`)) shell.menu = null;
}

/** Listens on the whole window; returns the teardown. */
export function watchOutsideClicks(win: Window = window): () => void {
  const onClick = (event: MouseEvent) => handleOutsideClick(event.target);
  win.addEventListener('click', onClick);
  return () => win.removeEventListener('click', onClick);
}

/**
 * The handlers of a dialog's backdrop: a click closes the dialog only when it was pressed on the
 * backdrop as well. A press inside the dialog let go outside it (selecting a field's text) makes a
 * click on the backdrop too, and must not close the dialog.
 */
export function backdropHandlers(close: () => void): {
  onpointerdown: (event: PointerEvent) => void;
  onclick: (event: MouseEvent) => void;
} {
  let pressed = false;
  return {
    onpointerdown: (event) => {
      pressed = event.target === event.currentTarget;
    },
    onclick: (event) => {
      if (pressed && event.target === event.currentTarget) close();
      pressed = false;
    },
  };
}
