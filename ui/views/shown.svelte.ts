/** The container a Cards or Outline view shows, remembered while the view is shown. */
import { app, selectNode, type NodeId } from '../project';
import { shownContainer, type Reach } from './container';

export class ShownContainer {
  // Plain, since only the computation of the container reads them.
  #shown: NodeId | null = null;
  #picked: NodeId | null = null;
  readonly #reach: Reach;

  readonly id = $derived.by(() => {
    // A pick counts only while it is what selected the item: selecting elsewhere forgets it.
    if (this.#picked !== app.selected) this.#picked = null;
    const next = shownContainer(app.selected, this.#shown, this.#picked, this.#reach);
    this.#shown = next;
    return next;
  });

  constructor(reach: Reach) {
    this.#reach = reach;
  }

  /** Selects an item from within the view, which keeps showing the same container. Bound, to be handed on. */
  readonly pick = (id: NodeId): void => {
    this.#picked = id;
    selectNode(id);
  };
}
