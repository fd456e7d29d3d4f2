/**
 * The shell's own interface state: never stored, empty at every launch. The project and the
 * interface fields shared with other folders live in `app` (ui/project).
 */
import { SvelteMap } from 'svelte/reactivity';
import type { NodeId } from '../project/records';

/** Where a Binder drop would land, relative to the row it is over. */
export type DropPos = 'before' | 'after' | 'inside';

/** The row a drop would land on and where. */
export interface DropHint {
  id: NodeId;
  pos: DropPos;
}

/** State of the shell and the Binder. */
export interface ShellState {
  /** Rows the user opened (true) or closed (false); others follow the default by depth. */
  expanded: SvelteMap<NodeId, boolean>;
  /** The Binder item being dragged. */
  drag: NodeId | null;
  dropHint: DropHint | null;
  /** The Binder row whose action menu is open. */
  menu: NodeId | null;
  /** The window is at most 820 px wide. */
  narrow: boolean;
  /** The top bar's More menu is open. */
  moreOpen: boolean;
}

/** The shell state record. */
export const shell: ShellState = $state({
  expanded: new SvelteMap(),
  drag: null,
  dropHint: null,
  menu: null,
  narrow: false,
  moreOpen: false,
});
