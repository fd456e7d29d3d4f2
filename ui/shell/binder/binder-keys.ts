/** What a key pressed on a Binder row asks for, decided from the rows now shown. */
import { ROOT } from '../../project/records';
import type { BinderRow } from './binder-rows';

/** A key's effect; `go` moves focus and selection to the row at that position. */
export type KeyCommand =
  | { do: 'go'; to: number }
  | { do: 'expand'; id: string }
  | { do: 'collapse'; id: string }
  | { do: 'rename'; id: string }
  | { do: 'trash'; id: string }
  /** Alt+ArrowUp: go to the row above (if any), then move the item up among its siblings. */
  | { do: 'raise'; to: number | null; id: string };

/** The parts of a key event that matter here. */
export interface KeyPress {
  key: string;
  altKey: boolean;
  metaKey: boolean;
}

function inRange(rows: readonly unknown[], to: number): boolean {
  return to >= 0 && to < rows.length;
}

/** The command for a key on the row at position at, or null when the key does nothing there. */
export function binderKey(press: KeyPress, rows: readonly BinderRow[], at: number): KeyCommand | null {
  const row = rows[at];
  if (!row) return null;
  switch (press.key) {
    case 'ArrowDown':
      return inRange(rows, at + 1) ? { do: 'go', to: at + 1 } : null;
    case 'ArrowUp':
      if (press.altKey) return { do: 'raise', to: at > 0 ? at - 1 : null, id: row.id };
      return at > 0 ? { do: 'go', to: at - 1 } : null;
    case 'ArrowRight':
      if (!row.hasChildren) return null;
      if (!row.expanded) return { do: 'expand', id: row.id };
      return inRange(rows, at + 1) ? { do: 'go', to: at + 1 } : null;
    case 'ArrowLeft': {
      if (row.hasChildren && row.expanded) return { do: 'collapse', id: row.id };
      if (row.parent === ROOT) return null;
      for (let i = at - 1; i >= 0; i--) if (rows[i].id === row.parent) return { do: 'go', to: i };
      return null;
    }
    case 'Enter':
    case 'F2':
      return row.root ? null : { do: 'rename', id: row.id };
    case 'Backspace':
      if (!press.metaKey) return null;
    // falls through: Meta+Backspace is Delete
    case 'Delete':
      return row.root || row.inTrash ? null : { do: 'trash', id: row.id };
    default:
      return null;
  }
}

/** Which items a row's menu offers. */
export type RowMenuKind = 'trash' | 'manuscript' | 'research' | 'trashed' | 'item';

/** The menu a row gets: by root type, by being in the Trash, or the full menu of any other item. */
export function rowMenuKind(row: Pick<BinderRow, 'type' | 'inTrash'>): RowMenuKind {
  if (row.type === 'trash') return 'trash';
  if (row.type === 'draft') return 'manuscript';
  if (row.type === 'research') return 'research';
  return row.inTrash ? 'trashed' : 'item';
}
