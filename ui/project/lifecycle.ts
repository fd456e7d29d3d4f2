/** Start-up, the leave guard, and the replacement of the whole project. */
import { cleanContents, cleanSnaps, completeMeta } from './complete';
import { cloneJson, define, hasEntry, isRecord, type Dict } from './dict';
import { keptMessage, unreadableProjectMessage } from './kept';
import { adoptNodes } from './node-copies';
import type { NodeId, Project, ProjectMeta, SnapshotEntry } from './records';
import { sampleProject } from './sample';
import { messageField } from './failures';
import {
  cancelScheduledSaves,
  hasPendingWrites,
  markSavedIfIdle,
  markSaving,
  saveAll,
  saveAllSnaps,
  saveFailedWhole,
  noteStoredMeta,
  scheduleMetaSave,
  setSaveError,
} from './saving';
import { app, fullSave, projectLoad } from './state.svelte';
import { currentStore, openProjectStore, useStore, type LoadedProject, type ProjectStore } from './stores/store';
import { todayStamp } from './text';
import { draftWordsIn, firstTextIn, nodeIn } from './tree';
import { countWords } from './words';

/** The message of a failed load, followed by the failure's own. */
export const LOAD_FAILED = 'Could not open your project. ';

/** The message of a whole project that could not be written, the one on disk being left alone. */
export const NOT_REPLACED = 'Could not write that project to disk; the previous one is kept as it was.';

/**
 * The start-up: opens the store, loads the project (or puts the sample on show, unsaved, with the
 * start dialog open) and sets `ready`. Records that could not be read as they stood are named in
 * `notice`. `open` is the store opener, replaceable in tests.
 */
export async function initProject(open: () => Promise<ProjectStore> = openProjectStore): Promise<void> {
  // Marks for the benchmarks: how long opening the project takes in a real page.
  performance.mark('larkpage:open');
  const store = await open();
  useStore(store);
  app.backend = store.kind;
  let project: LoadedProject | null = null;
  try {
    project = await store.loadProject((done, total) => {
      projectLoad.done = done;
      projectLoad.total = total;
    });
  } catch (error) {
    app.save = { state: 'error', error: LOAD_FAILED + messageField(error) };
  }
  projectLoad.done = projectLoad.total = 0;
  if (project && isRecord(project.meta) && isRecord(project.meta.nodes)) {
    installProject(project.meta, project.contents, project.snaps);
    // The plain records stay as read: the state observes them without changing them.
    noteStoredMeta(project.meta);
    app.hasProject = true;
    const kept = project.kept ?? [];
    if (kept.length > 0) app.notice = keptMessage(kept, project.meta);
    // The mended meta replaces the damaged one soon, which moves that one aside.
    if (kept.some((k) => k.record === 'meta')) scheduleMetaSave();
  } else {
    const sample = sampleProject();
    installProject(sample.meta, sample.contents, {});
    app.hasProject = false;
    app.welcomeOpen = true;
    if (store.projectUnreadable) app.notice = unreadableProjectMessage(store.kind);
  }
  app.ready = true;
  performance.mark('larkpage:ready');
}

/** A project ready to be put into `app`, prepared on plain records. */
interface Prepared {
  meta: ProjectMeta;
  texts: Dict<string>;
  lists: Dict<SnapshotEntry[]>;
  selected: NodeId | null;
}

/**
 * Puts a project into `app`: completes the meta, recounts every node's words, starts today's
 * session when needed and restores the selection. Touches neither `hasProject`, `welcomeOpen` nor
 * the save bookkeeping, and writes nothing. The records are taken over, not copied.
 */
export function installProject(meta: ProjectMeta, contents?: unknown, snaps?: unknown): void {
  putProject(prepareProject(meta, contents, snaps));
}

function prepareProject(meta: ProjectMeta, contents?: unknown, snaps?: unknown): Prepared {
  // Everything is done on the plain records first; they become observable when put into `app`.
  completeMeta(meta);
  const texts = cleanContents(contents);
  const lists: Dict<SnapshotEntry[]> = cleanSnaps(snaps);
  for (const id of Object.keys(meta.nodes)) {
    const html = Object.hasOwn(texts, id) ? texts[id] : '';
    meta.nodes[id].words = countWords(html);
  }
  ensureSession(meta);
  return { meta, texts, lists, selected: initialSelection(meta) };
}

function putProject(p: Prepared): void {
  adoptNodes(p.meta.nodes);
  app.meta = p.meta;
  app.contents = p.texts;
  app.snaps = p.lists;
  app.selected = p.selected;
  app.renaming = null;
}

/** Keeps a session of today with a numeric start; otherwise starts one from the manuscript words. */
export function ensureSession(meta: ProjectMeta): void {
  const session: unknown = meta.session;
  const today = todayStamp();
  if (isRecord(session) && session.date === today && typeof session.start === 'number') return;
  meta.session = { date: today, start: draftWordsIn(meta) };
}

function initialSelection(meta: ProjectMeta): NodeId | null {
  const stored: unknown = isRecord(meta.ui) ? meta.ui.selected : undefined;
  if (typeof stored === 'string' && nodeIn(meta, stored)) return stored;
  const first = firstTextIn(meta, meta.draftId);
  if (first !== null) return first;
  return typeof meta.draftId === 'string' && nodeIn(meta, meta.draftId) ? meta.draftId : null;
}

/** The ids of the project now in memory (none when there is none). */
export function currentIds(): NodeId[] {
  return app.meta ? Object.keys(app.meta.nodes) : [];
}

/** A whole project to put in place of the one in memory; contents and snaps are checked on install. */
export interface ProjectRecords {
  meta: ProjectMeta;
  contents?: unknown;
  snaps?: unknown;
}

/**
 * Makes records (or, without them, the project on show) the user's own project and writes it
 * whole; the start dialog closes. Records are written before they replace anything: every text
 * and snapshot list, then the meta, then the removal of files of nodes they lack. Until all of it
 * could be written the project in memory and on disk stays as it was, and the replacement fails
 * with NOT_REPLACED; a later failure leaves the new project in memory, shows in the save status
 * and fails the replacement with its message.
 */
export async function replaceProject(records?: ProjectRecords): Promise<void> {
  if (!records) {
    app.hasProject = true;
    app.welcomeOpen = false;
    await saveAll([]);
    await saveAllSnaps();
    return;
  }
  const next = prepareProject(records.meta, records.contents, records.snaps);
  const install = () => {
    // Writes still waiting belong to the project being replaced.
    cancelScheduledSaves();
    putProject(next);
    app.hasProject = true;
    app.welcomeOpen = false;
  };
  const store = currentStore();
  if (!store) return install();
  const ids = currentIds();
  const removed = ids.filter((id) => !hasEntry(next.meta.nodes, id));
  // A node the new project shares with this one keeps its files: where the new project has no
  // text or no snapshots for it, they are written empty, or this project's would come back at
  // the next start (an earlier backup of the same project opened over it).
  const shared = ids.filter((id) => hasEntry(next.meta.nodes, id));
  const contents = withBlanks(next.texts, app.contents, shared, '');
  const snaps = withBlanks(cloneJson(next.lists), app.snaps, shared, []);
  const stored = { meta: storedMeta(next), contents, snaps };
  let installed = false;
  try {
    await store.replaceAll(
      stored,
      removed,
      () => {
        install();
        installed = true;
        markSaving();
      },
      (done, total) => {
        fullSave.done = done;
        fullSave.total = total;
      },
    );
  } catch (error) {
    if (!installed) throw new Error(NOT_REPLACED);
    // Now in memory, it is written whole again by "Try again" or on closing; the caller still hears of the failure.
    saveFailedWhole(store, true);
    setSaveError(error);
    throw new Error(app.save.error);
  } finally {
    fullSave.done = fullSave.total = 0;
  }
  noteStoredMeta(stored.meta);
  markSavedIfIdle();
}

/** records, or a copy of it with blank for each of ids that `old` holds and records lacks. */
function withBlanks<T>(records: Dict<T>, old: Dict<T>, ids: readonly NodeId[], blank: T): Dict<T> {
  const missing = ids.filter((id) => hasEntry(old, id) && !hasEntry(records, id));
  if (missing.length === 0) return records;
  const out: Dict<T> = { ...records };
  for (const id of missing) define(out, id, cloneJson(blank));
  return out;
}

/** The meta of a prepared project as it is written: a self-contained copy with the selection. */
function storedMeta(p: Prepared): ProjectMeta {
  const copy = cloneJson(p.meta);
  copy.ui = { selected: p.selected };
  return copy;
}

/**
 * Replaces the project by one built from a template and writes it whole; stale files are removed.
 * When it cannot be written the project on show stays and the save status says so.
 */
export async function startNewProject(project: Project): Promise<void> {
  app.view = 'write';
  try {
    await replaceProject({ meta: project.meta, contents: project.contents, snaps: {} });
  } catch (error) {
    setSaveError(error);
  }
}

/** Makes the sample on show the user's project, with its edits and snapshots, and writes it whole. */
export async function keepSample(): Promise<void> {
  await replaceProject();
}

/** The part of the window the leave guard listens on. */
export type LeaveTarget = Pick<EventTarget, 'addEventListener' | 'removeEventListener'>;

/**
 * Holds back leaving the page (close, reload) with the web view's standard prompt while writes are
 * pending. The program's window flushes before it closes (the shell's `flushEverything`), so the
 * prompt stays for a reload. Returns the function that removes the guard.
 */
export function installLeaveGuard(target: LeaveTarget = window): () => void {
  const onBeforeUnload = (event: Event) => {
    if (!hasPendingWrites()) return;
    event.preventDefault();
    // Older engines show the prompt only when returnValue is set.
    (event as BeforeUnloadEvent).returnValue = '';
  };
  target.addEventListener('beforeunload', onBeforeUnload);
  return () => target.removeEventListener('beforeunload', onBeforeUnload);
}
