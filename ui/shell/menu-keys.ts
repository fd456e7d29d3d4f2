/** Arrow-key movement among the items of an open menu. */

/** Moves focus to the next or previous enabled item of the menu on ArrowDown, ArrowUp, Home and End; true when it did. */
export function moveInMenu(menu: HTMLElement, key: string): boolean {
  const items = [...menu.querySelectorAll<HTMLElement>('[role="menuitem"]:not(:disabled)')];
  if (items.length === 0) return false;
  const at = items.indexOf(document.activeElement as HTMLElement);
  let next: number;
  if (key === 'ArrowDown' || key === 'ArrowRight') next = at < 0 ? 0 : (at + 1) % items.length;
  else if (key === 'ArrowUp' || key === 'ArrowLeft') next = at <= 0 ? items.length - 1 : at - 1;
  else if (key === 'Home') next = 0;
  else if (key === 'End') next = items.length - 1;
  else return false;
  items[next].focus();
  return true;
}

/** Focuses the first enabled item of a menu as it opens. */
export function focusFirstItem(menu: HTMLElement): void {
  menu.querySelector<HTMLElement>('[role="menuitem"]:not(:disabled)')?.focus();
}
