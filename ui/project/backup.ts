/** Backups: the whole project in one JSON file, and opening one again. */
import { isRecord } from './dict';
import { replaceProject } from './lifecycle';
import { plainMeta } from './node-copies';
import type { ProjectMeta } from './records';
import { app } from './state.svelte';

/** The message of a file that is JSON but not a backup. */
export const NOT_A_BACKUP = 'That file is not a Larkpage project backup.';

/** The text of a backup of the project in memory: one-space indentation, keys in a fixed order. */
export function exportBackup(): string {
  if (!app.meta) throw new Error('No project is open.');
  // Serialised at once, so the shallow plain copy with the selection is as good as a deep one.
  const meta = { ...plainMeta(app.meta), ui: { selected: app.selected } };
  return JSON.stringify({ larkpage: 1, meta, contents: app.contents, snaps: app.snaps }, null, 1);
}

/** The suggested file name: the title (or "Project") without \ / : * ? " < > |, then " backup.json". */
export function backupFileName(title: string | null | undefined): string {
  return (title || 'Project').replace(/[\\/:*?"<>|]+/g, '') + ' backup.json';
}

/**
 * Replaces the project by the backup in text and writes it whole; completes once written (write
 * failures show in the save status). Fails with the parser's message or NOT_A_BACKUP, leaving the
 * project as it was.
 */
export async function importBackup(text: string): Promise<void> {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch (error) {
    throw new Error(error instanceof Error ? error.message : String(error));
  }
  if (!isRecord(data) || !Object.hasOwn(data, 'meta')) throw new Error(NOT_A_BACKUP);
  const meta = data.meta;
  if (!isRecord(meta) || !Object.hasOwn(meta, 'nodes') || !isRecord(meta.nodes) || typeof meta.draftId !== 'string') {
    throw new Error(NOT_A_BACKUP);
  }
  await replaceProject({
    meta: meta as unknown as ProjectMeta,
    contents: Object.hasOwn(data, 'contents') ? data.contents : {},
    snaps: Object.hasOwn(data, 'snaps') ? data.snaps : {},
  });
}
