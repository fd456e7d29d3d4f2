/**
 * Drags of the project's items (Binder rows, index cards). Each carries the item's id as plain
 * text, which the page or a text field would take in as text dropped on it: each kind of drag is
 * marked with a type of its own and refused anywhere but where that kind is dropped.
 */

/** Marks a drag as one of `type`, carrying the item's id; only a move is allowed. */
export function markItemDrag(data: DataTransfer, type: string, id: string): void {
  data.effectAllowed = 'move';
  data.setData('text/plain', id);
  data.setData(type, id);
}

/** A view's own record of its drag: whether one is on, and how it ends. */
export interface ItemDrag {
  active: () => boolean;
  end: () => void;
}

/**
 * Refuses drags of `type` outside the elements matching `zone`, and ends the view's drag however
 * it ends. A drag is known by its drag data rather than by the view's record, which WebKitGTK can
 * leave set: it sends no dragend for a drop refused outside the zone, so a pointer event (none
 * comes while a drag is on) ends it too. Listens on the whole window, before anything under it.
 * Returns the teardown.
 */
export function guardItemDrags(type: string, zone: string, drag: ItemDrag, win: Window = window): () => void {
  const refuse = (event: DragEvent) => {
    if (!event.dataTransfer?.types.includes(type)) return;
    if (event.target instanceof Element && event.target.closest(zone)) return;
    event.preventDefault();
    event.stopPropagation();
    event.dataTransfer.dropEffect = 'none';
    if (event.type === 'drop') drag.end();
  };
  const pointer = (event: PointerEvent) => {
    if (drag.active() && (event.type === 'pointerdown' || event.buttons === 0)) drag.end();
  };
  const listeners = [
    ['dragover', refuse],
    ['drop', refuse],
    ['pointerdown', pointer],
    ['pointermove', pointer],
  ] as const;
  for (const [name, listener] of listeners) win.addEventListener(name, listener as EventListener, true);
  return () => {
    for (const [name, listener] of listeners) win.removeEventListener(name, listener as EventListener, true);
  };
}
