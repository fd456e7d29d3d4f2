/** How both stores read a node's stored records, and when one counts as unreadable. */
import { isSnapshotEntry } from '../complete';
import { isRecord, type Dict } from '../dict';
import type { SnapshotEntry } from '../records';

/** A record's field, or fallback when the record lacks it (a field holding null is not lacking). */
function field(record: Dict<unknown>, key: string, fallback: unknown): unknown {
  return Object.hasOwn(record, key) ? record[key] : fallback;
}

/** The text of a parsed `DocumentRecord` ("" without `html`), or null when it cannot be read as one. */
export function recordText(value: unknown): string | null {
  const html = isRecord(value) ? field(value, 'html', '') : null;
  return typeof html === 'string' ? html : null;
}

/**
 * The well-formed snapshots of a parsed `SnapshotListRecord` (none without `list`), and whether
 * the record was read whole; a list with a broken entry still gives its other entries.
 */
export function recordSnaps(value: unknown): { list: SnapshotEntry[]; whole: boolean } {
  const list = isRecord(value) ? field(value, 'list', []) : null;
  if (!Array.isArray(list)) return { list: [], whole: false };
  if (list.every(isSnapshotEntry)) return { list, whole: true };
  return { list: list.filter(isSnapshotEntry), whole: false };
}
