/** Tab and Shift with Tab kept inside a dialog: from the last candidate to the first and back. */

const CANDIDATES = 'button, input, select, textarea, a[href], [tabindex]';

/** The elements Tab may reach inside root, in document order: enabled, in the tab order, one per radio group. */
export function tabCandidates(root: HTMLElement): HTMLElement[] {
  const all = [...root.querySelectorAll<HTMLElement>(CANDIDATES)].filter(
    (el) => el.tabIndex >= 0 && !(el as HTMLButtonElement).disabled && el.getAttribute('aria-hidden') !== 'true',
  );
  // A radio group is one stop: the focused choice, else the checked one, else its first.
  const rank = (el: HTMLInputElement) => (el === document.activeElement ? 2 : el.checked ? 1 : 0);
  const groups = new Map<string, HTMLInputElement>();
  for (const el of all) {
    if (!isGroupedRadio(el)) continue;
    const held = groups.get(el.name);
    if (!held || rank(el) > rank(held)) groups.set(el.name, el);
  }
  return all.filter((el) => !isGroupedRadio(el) || groups.get(el.name) === el);
}

function isGroupedRadio(el: HTMLElement): el is HTMLInputElement {
  return el instanceof HTMLInputElement && el.type === 'radio' && el.name !== '';
}

/**
 * The Tab key, with or without Shift. WebKitGTK names Shift with Tab (the X key ISO_Left_Tab) by
 * no key value at all, so the key's place decides there.
 */
function isTab(event: KeyboardEvent): boolean {
  return event.key === 'Tab' || (event.code === 'Tab' && event.key === 'Unidentified');
}

/** Moves focus for a Tab key inside root; true when it did (the key's default is then to be stopped). */
export function cycleTab(root: HTMLElement, event: KeyboardEvent): boolean {
  if (!isTab(event) || event.ctrlKey || event.altKey || event.metaKey) return false;
  const list = tabCandidates(root);
  if (list.length === 0) return false;
  const at = list.indexOf(document.activeElement as HTMLElement);
  const next = event.shiftKey ? (at <= 0 ? list.length - 1 : at - 1) : at < 0 || at === list.length - 1 ? 0 : at + 1;
  list[next].focus();
  return true;
}
