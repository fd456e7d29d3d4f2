/**
 * Save bookkeeping: the delayed writes per save key, the pending set and the save status. A burst
 * of changes to one record becomes one write after a short pause.
 */
import { cloneJson, entry } from './dict';
import { messageField } from './failures';
import { showToast } from './messages';
import { plainMeta } from './node-copies';
import { inLanes } from './queue';
import type { NodeId, ProjectMeta, SnapshotEntry } from './records';
import { app, fullSave } from './state.svelte';
import { currentStore, type ProjectStore } from './stores/store';
import { CHANGED_ELSEWHERE, DISK_FULL, isDiskFull } from './write-errors';

/** The save key of the meta. */
export const META_SAVE_KEY = 'meta';
/** The pause before the meta is written, in milliseconds. */
export const META_DELAY_MS = 700;
/** The pause before a document's text is written, in milliseconds. */
export const CONTENT_DELAY_MS = 900;
/** How many texts `saveAll` keeps in flight at once; writes after a failure are not started. */
export const SAVE_ALL_WINDOW = 16;

/** The message of a failed write that carries none. */
export const SAVE_FAILED = 'Could not save.';
/** The message of "Save now" while the sample is on show. */
export const SAMPLE_NOT_SAVED = 'This is the sample. Choose “Keep this project” to start saving.';

/** The save key of a node's text. */
export function contentSaveKey(id: NodeId): string {
  return 'd/' + id;
}

/** The key under which a failed write of a node's snapshot list waits to be written again. */
export function snapsSaveKey(id: NodeId): string {
  return 's/' + id;
}

/** The key of a failed write of the whole project (the meta and every text). */
const FULL_SAVE_KEY = 'all';
/** The key of a failed write of every snapshot list (a replaced project's). */
const ALL_SNAPS_KEY = 'snaps';

/** A delayed write: its timer and the write it runs, so that a flush can run it early. */
interface Waiting {
  timer: ReturnType<typeof setTimeout>;
  write: () => Promise<void>;
}
const timers = new Map<string, Waiting>();
const pending = new Set<string>();
// Records whose last write failed, with the write that stores them. Memory holds a change the
// disk lacks until that write runs again and succeeds, so they count as unsaved: another record's
// write succeeding does not say "Saved", and closing the window or "Try again" writes them.
const failed = new Map<string, () => Promise<void>>();
// The meta as this window last read or stored it: what a reload after another window's change
// compares both sides with, to tell which of them changed a field.
let storedMeta: ProjectMeta | null = null;

/** Notes the meta as it now stands in the store (a copy nobody changes). */
export function noteStoredMeta(meta: ProjectMeta | null): void {
  storedMeta = meta;
}

/** The meta as this window last read or stored it, or null. Never change it. */
export function lastStoredMeta(): ProjectMeta | null {
  return storedMeta;
}

/** True while some change is not yet stored (waiting for its write, or its write failed). */
export function hasPendingWrites(): boolean {
  return pending.size > 0 || failed.size > 0;
}

/** Cancels every delayed write and forgets every failed one (the project is written whole or replaced next). */
export function cancelScheduledSaves(): void {
  for (const w of timers.values()) clearTimeout(w.timer);
  timers.clear();
  pending.clear();
  failed.clear();
}

/** Cancels the delayed write of one key, if any (its record no longer exists). */
export function cancelSave(key: string): void {
  const w = timers.get(key);
  if (w !== undefined) clearTimeout(w.timer);
  timers.delete(key);
  pending.delete(key);
  failed.delete(key);
}

/**
 * Puts the save status into its error state with the failure's message, or "Could not save.";
 * a full disk is said in plain words, as the host's text alone would not reach the writer.
 */
export function setSaveError(error: unknown): void {
  app.save = { state: 'error', error: isDiskFull(error) ? DISK_FULL : messageField(error) || SAVE_FAILED };
}

/** Shows the save status as saving. */
export function markSaving(): void {
  if (app.save.state !== 'saving') app.save = { state: 'saving', error: '' };
}

/** Shows the save status as saved when no write is pending. */
export function markSavedIfIdle(): void {
  // Another window's change stays on show until the project is reloaded: the records refused
  // meanwhile are not stored, whatever other writes succeed.
  if (pending.size === 0 && failed.size === 0 && app.save.error !== CHANGED_ELSEWHERE) {
    app.save = { state: 'saved', error: '' };
  }
}

/** Where work is saved, for the status bar and the "Save now" message. */
export function backendLabel(): string {
  return app.backend === 'disk' ? 'Saved on this computer' : 'Saved in this browser';
}

/** (Re)starts the delayed write of key; does nothing while the sample is on show. */
export function scheduleSave(key: string, write: () => Promise<void>, delay: number): void {
  if (!app.hasProject) return;
  const old = timers.get(key);
  if (old !== undefined) clearTimeout(old.timer);
  pending.add(key);
  // The write started here stores the record whatever became of the one that failed.
  failed.delete(key);
  // An error stays on show until a write succeeds; typing on does not hide it.
  if (app.save.state === 'saved') markSaving();
  const timer = setTimeout(() => runWrite(key, write), delay);
  timers.set(key, { timer, write });
}

/**
 * Runs the write of key now; true when it succeeded. A failed one is kept to be run again unless a
 * newer write of the key waits. `showSaved`: a success may show "Saved" (a delayed write's does;
 * a write made at once does only when it was one that had failed).
 */
function runWrite(key: string, write: () => Promise<void>, showSaved = true): Promise<boolean> {
  timers.delete(key);
  const settle = (error?: unknown, didFail = false) => {
    const waiting = timers.has(key);
    if (!waiting) pending.delete(key);
    if (didFail) {
      if (!waiting) failed.set(key, write);
      setSaveError(error);
      return;
    }
    const wasFailed = failed.delete(key);
    if (showSaved || wasFailed) markSavedIfIdle();
  };
  let running: Promise<void>;
  try {
    running = write();
  } catch (error) {
    running = Promise.reject(error);
  }
  return running.then(
    () => (settle(), true),
    (error: unknown) => (settle(error, true), false),
  );
}

/**
 * Runs every delayed write now and waits until the store has finished every write in flight (of
 * any kind: texts, meta, snapshot lists, removals). True when all of them succeeded. The window
 * calls this (through the page's flush) before it closes.
 */
export async function flushSaves(): Promise<boolean> {
  const runs = [...timers].map(([key, w]) => {
    clearTimeout(w.timer);
    return runWrite(key, w.write);
  });
  // Writes that failed earlier get one more try: the disk may have room again.
  for (const [key, write] of [...failed]) if (!timers.has(key)) runs.push(runWrite(key, write));
  const succeeded = await Promise.all(runs);
  await currentStore()?.settled?.();
  return succeeded.every(Boolean) && pending.size === 0 && app.save.state !== 'error';
}

/** Schedules a write of the meta as it stands when the timer fires. */
export function scheduleMetaSave(): void {
  scheduleSave(
    META_SAVE_KEY,
    async () => {
      const s = currentStore();
      if (!s) return;
      const meta = metaForStorage();
      await s.saveMeta(meta);
      noteStoredMeta(meta);
    },
    META_DELAY_MS,
  );
}

/** Schedules a write of a node's text as it stands now. */
export function scheduleContentSave(id: NodeId): void {
  const html = entry(app.contents, id) ?? '';
  scheduleSave(
    contentSaveKey(id),
    async () => {
      const s = currentStore();
      if (s) await s.saveContent(id, html);
    },
    CONTENT_DELAY_MS,
  );
}

/** A deep, self-contained copy of the meta for writing, with `ui.selected` the current selection. */
export function metaForStorage(): ProjectMeta {
  if (!app.meta) throw new Error('No project is open.');
  const copy = cloneJson(plainMeta(app.meta));
  copy.ui = { selected: app.selected };
  return copy;
}

/**
 * Writes the whole project: removals of the given ids that no longer name a node, the meta, then
 * every text (a few in flight at once). Stops at the first failure and shows the error state.
 */
export async function saveAll(removedIds: readonly NodeId[] = []): Promise<void> {
  const s = currentStore();
  if (!s) return;
  markSaving();
  const failedBefore = new Map(failed);
  try {
    const nodes = app.meta?.nodes ?? {};
    for (const id of removedIds) if (entry(nodes, id) === undefined) await s.deleteContent(id);
    await writeWhole(s);
  } catch (error) {
    saveFailedWhole(s);
    setSaveError(error);
    return;
  } finally {
    fullSave.done = fullSave.total = 0;
  }
  // The meta and every text are stored now, whatever of them had failed before it began (one
  // that failed since carries a later change).
  for (const [key, write] of failedBefore) {
    const whole = key === FULL_SAVE_KEY || key === META_SAVE_KEY || key.startsWith('d/');
    if (whole && failed.get(key) === write) failed.delete(key);
  }
  markSavedIfIdle();
}

/** Writes the meta, then every text. */
async function writeWhole(s: ProjectStore): Promise<void> {
  const meta = metaForStorage();
  await s.saveMeta(meta);
  noteStoredMeta(meta);
  await writeTexts(s, Object.keys(app.contents));
}

/**
 * Keeps a failed write of the whole project (and, with `snaps`, of every snapshot list) to be
 * written again as it then stands: some of its records may not be stored.
 */
export function saveFailedWhole(s: ProjectStore, snaps = false): void {
  failed.set(FULL_SAVE_KEY, () =>
    writeWhole(s).finally(() => {
      fullSave.done = fullSave.total = 0;
    }),
  );
  if (snaps) {
    failed.set(ALL_SNAPS_KEY, () =>
      inLanes(Object.keys(app.snaps), SAVE_ALL_WINDOW, (id) => s.saveSnaps(id, cloneJson(entry(app.snaps, id) ?? []))),
    );
  }
}

function writeTexts(s: ProjectStore, ids: readonly NodeId[]): Promise<void> {
  fullSave.total = ids.length;
  fullSave.done = 0;
  return inLanes(ids, SAVE_ALL_WINDOW, async (id) => {
    await s.saveContent(id, entry(app.contents, id) ?? '');
    fullSave.done++;
  });
}

/** "Save now": cancels waiting writes and writes everything; the sample only shows why it is not saved. */
export async function saveNow(): Promise<void> {
  // A full save writes no snapshot lists: those whose write failed are written after it.
  const lists = [...failed].filter(([key]) => key === ALL_SNAPS_KEY || key.startsWith('s/'));
  cancelScheduledSaves();
  if (!app.hasProject) {
    showToast(SAMPLE_NOT_SAVED);
    return;
  }
  await saveAll([]);
  for (const [key, write] of lists) await runWrite(key, write, false);
  if (app.save.state === 'saved') showToast(backendLabel());
}

/**
 * Writes a node's snapshot list at once, as a copy (not while the sample is on show). A failure
 * shows the error state, and the list stays to be written again (see `failed`).
 */
export function saveSnapsNow(id: NodeId, list: readonly SnapshotEntry[]): Promise<boolean> {
  const s = currentStore();
  if (!s || !app.hasProject) return Promise.resolve(true);
  const copy = cloneJson(list) as SnapshotEntry[];
  return runWrite(snapsSaveKey(id), () => s.saveSnaps(id, copy), false);
}

/** Writes every snapshot list, one after another; a failure shows the error state and the next goes on. */
export async function saveAllSnaps(): Promise<void> {
  for (const id of Object.keys(app.snaps)) await saveSnapsNow(id, entry(app.snaps, id) ?? []);
}
