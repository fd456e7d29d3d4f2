/** Snapshots: saved copies of a document's text, newest first, written whole when they change. */
import { editSnaps } from './change';
import { entry } from './dict';
import { showToast } from './messages';
import { setDocumentHtml } from './operations';
import type { NodeId, SnapshotEntry } from './records';
import { app } from './state.svelte';
import { nodeById } from './tree';

/** The size budget of one list: its compact JSON, in UTF-16 code units. */
export const SNAPSHOT_BUDGET = 180000;

/** The title of the snapshot taken automatically before a restore. */
export const BEFORE_RESTORING = 'Before restoring';

/** Drops the oldest entries while the list's JSON passes the budget; a single entry always stays. */
export function trimToBudget(list: SnapshotEntry[]): SnapshotEntry[] {
  const sizes = list.map((e) => JSON.stringify(e).length);
  // "[" + entries joined by "," + "]"
  let total = 2 + sizes.reduce((a, b) => a + b, 0) + Math.max(0, list.length - 1);
  let n = list.length;
  while (total > SNAPSHOT_BUDGET && n > 1) {
    n--;
    total -= sizes[n] + 1;
  }
  return n === list.length ? list : list.slice(0, n);
}

/** Adds a snapshot of the document's current text at the front of its list and writes the list. */
export function takeSnapshot(id: NodeId, title = ''): void {
  if (!nodeById(id)) return;
  const old = entry(app.snaps, id) ?? [];
  const snap: SnapshotEntry = { at: Date.now(), title, html: entry(app.contents, id) ?? '' };
  const list = trimToBudget([snap, ...old]);
  editSnaps(id, list);
  showToast('Snapshot taken');
}

/** Puts a snapshot's text back, after saving the text it replaces as "Before restoring". */
export function restoreSnapshot(id: NodeId, index: number): void {
  const chosen = entry(app.snaps, id)?.[index];
  if (!chosen || !Number.isInteger(index)) return;
  const html = chosen.html;
  takeSnapshot(id, BEFORE_RESTORING);
  setDocumentHtml(id, html);
  showToast('Snapshot restored. The previous text was saved as a snapshot.');
}

/** Removes one snapshot and writes the list (an emptied list as an empty list). */
export function deleteSnapshot(id: NodeId, index: number): void {
  const list = entry(app.snaps, id);
  if (!list || !Number.isInteger(index) || index < 0 || index >= list.length) return;
  // A new list in a new map: readers of the raw `snaps` see the change only by replacement.
  editSnaps(
    id,
    list.filter((_, i) => i !== index),
  );
}
