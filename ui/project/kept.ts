/** The words that tell the writer which records could not be read and where their files are kept. */
import type { ProjectMeta } from './records';
import { META_PATH } from './paths';
import type { KeptRecord, StoreKind } from './stores/store';
import { nodeIn } from './tree';

// Beyond this many, the records are named in one sentence rather than one each.
const NAMED_ONE_BY_ONE = 3;

/** The words for a stored project that was there but could not be read, so that the sample shows. */
export function unreadableProjectMessage(kind: StoreKind): string {
  const what =
    kind === 'disk'
      ? `The project’s file ${META_PATH} could not be read`
      : 'The project stored in this browser could not be read';
  return `${what}, so the program started with the sample. Nothing is deleted: before another project is saved there, the old one is kept aside, its name followed by “.unreadable-” and the time.`;
}

/** One message for all the records that loading kept aside. */
export function keptMessage(kept: readonly KeptRecord[], meta: ProjectMeta): string {
  const title = (k: KeptRecord) => `“${nodeIn(meta, k.id)?.title || 'Untitled'}”`;
  const out: string[] = [];
  const mended = kept.find((k) => k.record === 'meta');
  if (mended) {
    out.push(
      `Parts of the project’s file could not be read as they stood and were mended; the file as it was is kept as ${mended.keptAs}.`,
    );
  }
  const others = kept.filter((k) => k.record !== 'meta');
  if (others.length > NAMED_ONE_BY_ONE) {
    const named = [...new Set(others.map(title))];
    const list =
      named.length > NAMED_ONE_BY_ONE
        ? `${named.slice(0, NAMED_ONE_BY_ONE).join(', ')} and ${named.length - NAMED_ONE_BY_ONE} more`
        : named.join(', ');
    out.push(
      `The text or snapshots of ${list} could not be read, so they open empty; each file is kept where it was, its name followed by “.unreadable-” and the time.`,
    );
  } else {
    for (const k of others) {
      out.push(
        k.record === 'text'
          ? `The text of ${title(k)} could not be read, so it opens empty; its file is kept as ${k.keptAs}.`
          : `The snapshots of ${title(k)} could not be read; their file is kept as ${k.keptAs}.`,
      );
    }
  }
  return out.join(' ');
}
