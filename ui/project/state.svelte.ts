/**
 * The one observable state record of the interface. Views read `app` and re-render field by
 * field; they change the project only through the operations of this folder.
 *
 * `contents` and `snaps` are replaced, never changed in place (see `AppStore`).
 *
 * Maps keyed by node id (`meta.nodes`, `contents`, `snaps`) may hold ids such as "toString" that
 * come from files: read them with `nodeById`, `textOf` and `snapsOf`, never by plain indexing.
 */
import type { Dict } from './dict';
import type { NodeId, ProjectMeta, SnapshotEntry } from './records';
import type { StoreKind } from './stores/store';

/** The save status shown in the top bar. */
export interface SaveStatus {
  state: 'saved' | 'saving' | 'error';
  /** The message to show in state `error`, else empty. */
  error: string;
}

/** The main view. */
export type ViewMode = 'write' | 'cards' | 'outline';

/** The whole interface state: the project, the save status and the interface fields. */
export interface AppState {
  /** The start-up has put a project in place. */
  ready: boolean;
  /** The project is the user's own and is written; false while the sample is on show. */
  hasProject: boolean;
  meta: ProjectMeta | null;
  /** Stored HTML by node id; a node without an entry has empty text. */
  contents: Dict<string>;
  /** Snapshot lists by node id, newest first. */
  snaps: Dict<SnapshotEntry[]>;
  selected: NodeId | null;
  /** Kind of the store in use. */
  backend: StoreKind;
  save: SaveStatus;
  /** The one-line message; set through `showToast`, which also clears it. */
  toast: string;
  /** A notice that stays until the writer dismisses it (records that could not be read), or "". */
  notice: string;
  view: ViewMode;
  binderOpen: boolean;
  inspectorOpen: boolean;
  /** Focus mode. */
  compose: boolean;
  compileOpen: boolean;
  paletteOpen: boolean;
  /** The "Start a project" dialog. */
  welcomeOpen: boolean;
  /** The Binder row being renamed in place. */
  renaming: NodeId | null;
  /** The Binder's search text. */
  search: string;
}

/** The values every field has at start. */
export function initialState(): AppState {
  return {
    ready: false,
    hasProject: false,
    meta: null,
    contents: {},
    snaps: {},
    selected: null,
    backend: 'local',
    save: { state: 'saved', error: '' },
    toast: '',
    notice: '',
    view: 'write',
    binderOpen: true,
    inspectorOpen: true,
    compose: false,
    compileOpen: false,
    paletteOpen: false,
    welcomeOpen: false,
    renaming: null,
    search: '',
  };
}

/**
 * The state record. Every field is deep state, observed field by field, except `contents` and
 * `snaps`: these large maps are raw state, so installing and serialising them costs no proxy per
 * key. They are never changed in place; each change puts a new map (a copy with the one entry
 * changed), and readers of either map re-run whenever it is replaced.
 */
class AppStore implements AppState {
  ready = $state(false);
  hasProject = $state(false);
  meta = $state<ProjectMeta | null>(null);
  contents = $state.raw<Dict<string>>({});
  snaps = $state.raw<Dict<SnapshotEntry[]>>({});
  selected = $state<NodeId | null>(null);
  backend = $state<StoreKind>('local');
  save = $state<SaveStatus>({ state: 'saved', error: '' });
  toast = $state('');
  notice = $state('');
  view = $state<ViewMode>('write');
  binderOpen = $state(true);
  inspectorOpen = $state(true);
  compose = $state(false);
  compileOpen = $state(false);
  paletteOpen = $state(false);
  welcomeOpen = $state(false);
  renaming = $state<NodeId | null>(null);
  search = $state('');
}

/** The state record, observable once for the whole interface. */
export const app: AppState = new AppStore();

/**
 * How many node changes have been reported (see node-copies.ts). Views that read unchanged nodes
 * from their plain copies read this count instead, so they run again after every change.
 */
export const nodeChanges = $state({ count: 0 });

/** How far a write of the whole project (`saveAll`, a replacement) has gone: `done` steps of `total`; 0 of 0 when none runs. */
export const fullSave = $state({ done: 0, total: 0 });

/** How far the start-up's read of the project has gone: `done` documents of `total`; 0 of 0 when none runs. */
export const projectLoad = $state({ done: 0, total: 0 });

/** Puts every field back to its start value (tests, and nothing else, start over). */
export function resetAppState(): void {
  Object.assign(app, initialState());
}
