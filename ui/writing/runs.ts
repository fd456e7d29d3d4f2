/**
 * The continuous page in runs of sections. A keystroke lays out the section's parent again and
 * walks all of its children, so a folder of hundreds of scenes is grouped into runs of about
 * `RUN_LENGTH` entries, each laid out only while it is near the view.
 *
 * Where a run starts depends on the documents alone (never on the selected container), so an
 * entry lands in the same run, under the same key, on every page that shows it: moving between
 * a folder and its parent keeps its editor.
 */
import type { BinderNode, NodeId } from '../project/records';

/** Entries per run, on average. */
export const RUN_LENGTH = 16;

/** One run of the page: its key and its entries in order. */
export interface Run<T> {
  key: string;
  entries: T[];
}

/** Whether a run starts at this document: about one in `RUN_LENGTH` documents, chosen by id. */
export function startsRun(node: Pick<BinderNode, 'id' | 'type'>): boolean {
  // Never at a folder: a divider's spacing must meet the divider before it as it always did.
  if (node.type !== 'text') return false;
  // FNV-1a: stable across sessions and spread well over ids of any shape.
  let hash = 0x811c9dc5;
  for (let i = 0; i < node.id.length; i++) hash = Math.imul(hash ^ node.id.charCodeAt(i), 0x01000193);
  return (hash >>> 0) % RUN_LENGTH === 0;
}

/**
 * Groups the page's entries (a stretch of the project's pre-order) into runs. `before` gives the
 * node before one in the project's pre-order (null at the very start), so that the entries ahead
 * of the first run start share the key of the run they belong to on a longer page.
 */
export function groupRuns<T>(
  entries: readonly T[],
  nodeOf: (entry: T) => BinderNode,
  before: (id: NodeId) => BinderNode | null,
): Run<T>[] {
  if (entries.length === 0) return [];
  let head: BinderNode | null = nodeOf(entries[0]);
  // A cycle in a damaged tree must not hang the page: it ends the walk as the start would.
  const seen = new Set<NodeId>();
  while (head && !startsRun(head) && !seen.has(head.id)) {
    seen.add(head.id);
    head = before(head.id);
  }
  const runs: Run<T>[] = [{ key: head && startsRun(head) ? head.id : '', entries: [] }];
  for (const entry of entries) {
    const node = nodeOf(entry);
    if (startsRun(node) && runs[runs.length - 1].key !== node.id) runs.push({ key: node.id, entries: [] });
    runs[runs.length - 1].entries.push(entry);
  }
  if (runs[0].entries.length === 0) runs.shift();
  return runs;
}
