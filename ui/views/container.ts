/**
 * Which container Cards and Outline show for the selection. A board or outline stays put while
 * the writer picks items inside it, so picking a sub-folder's card or row does not descend into it.
 */
import { isContainer, nodeById, parentOf, ROOT, type NodeId } from '../project';

/** What counts as inside a container: its own children (Cards) or anything below it (Outline). */
export type Reach = 'children' | 'subtree';

function holds(container: NodeId, id: NodeId, reach: Reach): boolean {
  let at = parentOf(id);
  if (reach === 'children') return at === container;
  const seen = new Set<NodeId>([id]);
  while (at !== null && at !== ROOT && !seen.has(at)) {
    if (at === container) return true;
    seen.add(at);
    at = parentOf(at);
  }
  return false;
}

/**
 * The container to show: the one shown before while the selection is the item last picked in the
 * view and still inside it; else the selection when it is a container; else its parent, unless it
 * stands at the top level. Null without a selection.
 */
export function shownContainer(
  selected: NodeId | null,
  shown: NodeId | null,
  picked: NodeId | null,
  reach: Reach,
): NodeId | null {
  const node = nodeById(selected);
  if (selected === null || !node) return null;
  if (shown !== null && picked === selected && nodeById(shown) && holds(shown, selected, reach)) return shown;
  if (isContainer(node)) return selected;
  const parent = parentOf(selected);
  return parent === null || parent === ROOT ? null : parent;
}
