/** The project store interface, the choice of store at start, the store in use, and writing a file the user names. */
import { inHost } from '../../host/detect';
import type { NodeId, Project, ProjectMeta, SnapshotEntry } from '../records';
import { openDiskStore, type HostFs } from './disk';
import { LocalProjectStore, type KeyValueStorage } from './local';

/** Where the project is kept: files in the project folder, or the web view's storage. */
export type StoreKind = 'disk' | 'local';

/** A record of the project that could not be read as it stood, and where its file is kept. */
export interface KeptRecord {
  /** The meta, a node's text or a node's snapshot list. */
  record: 'meta' | 'text' | 'snaps';
  /** The node, for a text or a snapshot list. */
  id: NodeId | null;
  /** Where the file as it was read is kept, relative to the application-data folder. */
  keptAs: string;
}

/** A loaded project, and the records that could not be read as they stood (kept aside). */
export interface LoadedProject extends Project {
  kept?: KeptRecord[];
}

/** Reads the whole project once and writes single records as they change. */
export interface ProjectStore {
  readonly kind: StoreKind;
  /**
   * The whole project, or null when there is none (missing, unreadable or without nodes).
   * `progress`, when given, hears how many of its documents are read, of how many.
   */
  loadProject(progress?: (done: number, total: number) => void): Promise<LoadedProject | null>;
  /** After `loadProject`: a stored project was there but could not be read (it is kept until replaced). */
  readonly projectUnreadable: boolean;
  /** Stores the meta; the caller hands over a self-contained copy. */
  saveMeta(meta: ProjectMeta): Promise<void>;
  /** Stores a node's text. */
  saveContent(id: NodeId, html: string): Promise<void>;
  /** Removes a node's text and snapshot list; missing records are no error. */
  deleteContent(id: NodeId): Promise<void>;
  /** Stores a node's snapshot list (an empty list as an empty list). */
  saveSnaps(id: NodeId, list: SnapshotEntry[]): Promise<void>;
  /**
   * Stores a whole project in place of the stored one: every text and snapshot list first, the
   * meta next, the records of removedIds last. Nothing stored is changed until everything new
   * could be written in full; then `committing` runs, and only then is the old project replaced.
   * Fails (without running `committing`) when the new records cannot be written. `progress`, when
   * given, hears how many of its steps are done, of how many.
   */
  replaceAll(
    project: Project,
    removedIds: readonly NodeId[],
    committing: () => void,
    progress?: (done: number, total: number) => void,
  ): Promise<void>;
  /** Resolves once every write and removal requested so far has finished; a store that writes at once needs none. */
  settled?(): Promise<void>;
}

/** The diagnostic line logged when the project folder cannot be used. */
export const FALLBACK_LOG = 'Could not open the project folder; using browser storage.';

let store: ProjectStore | null = null;

/** Makes store the one that every write goes to (set once by `initProject`). */
export function useStore(next: ProjectStore | null): void {
  store = next;
}

/** The open store, or null before start-up has opened one. */
export function currentStore(): ProjectStore | null {
  return store;
}

/** What choosing a store needs; each part defaults to the real one. */
export interface StoreDeps {
  inHost: () => boolean;
  loadFs: () => Promise<HostFs>;
  storage: () => KeyValueStorage;
  log: (message: string, error: unknown) => void;
}

const realDeps: StoreDeps = {
  inHost,
  loadFs: () => import('../../host/fs'),
  storage: () => globalThis.localStorage,
  log: (message, error) => console.warn(message, error),
};

/** The store to use for the life of the window: the disk store, else browser storage (logged). */
export async function openProjectStore(deps: Partial<StoreDeps> = {}): Promise<ProjectStore> {
  const d = { ...realDeps, ...deps };
  try {
    if (!d.inHost()) throw new Error('The host’s file service is not available.');
    return await openDiskStore(await d.loadFs());
  } catch (error) {
    d.log(FALLBACK_LOG, error);
    return new LocalProjectStore(d.storage);
  }
}

/** The parts of the host that `saveToFile` uses. */
export interface SaveFileDeps {
  loadDialog: () => Promise<Pick<typeof import('../../host/dialog'), 'save'>>;
  loadFs: () => Promise<Pick<HostFs, 'writeTextFile'>>;
}

const realSaveDeps: SaveFileDeps = {
  loadDialog: () => import('../../host/dialog'),
  loadFs: () => import('../../host/fs'),
};

/**
 * Asks where to save a file suggested as name (one filter: the extension in capitals) and writes
 * text there. `declined` when the user cancels; fails with the dialog's or the write's error.
 */
export async function saveToFile(
  name: string,
  text: string,
  deps: SaveFileDeps = realSaveDeps,
): Promise<'saved' | 'declined'> {
  const dot = name.lastIndexOf('.');
  const ext = dot === -1 ? 'txt' : name.slice(dot + 1);
  const { save } = await deps.loadDialog();
  const path = await save({ defaultPath: name, filters: [{ name: ext.toUpperCase(), extensions: [ext] }] });
  if (path === null || path === undefined) return 'declined';
  const fs = await deps.loadFs();
  await fs.writeTextFile(path, text);
  return 'saved';
}
