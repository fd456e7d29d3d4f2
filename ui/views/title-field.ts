/** The title field of a card or an outline row, edited in place. */
import { updateNode, type NodeId } from '../project';

/** Writes the field's text as the item's title, trimmed, "Untitled" when empty. */
export function commitTitle(id: NodeId, field: HTMLInputElement): void {
  const next = field.value.trim() || 'Untitled';
  updateNode(id, { title: next });
  // The stored title may be the old one (spaces trimmed away): show it either way.
  field.value = next;
}

/** Enter gives the focus up, which commits; not while an input method is composing. */
export function blurOnEnter(event: KeyboardEvent & { currentTarget: HTMLInputElement }): void {
  if (event.key === 'Enter' && !event.isComposing) {
    event.preventDefault();
    event.currentTarget.blur();
  }
}
